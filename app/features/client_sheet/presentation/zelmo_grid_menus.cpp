/*
 * Builds the sheet's two colour menus and its painted icons. Both menus are filled from the one
 * palette in ZelmoRowColors, and the caller learns the choice from the chosen action's data, since
 * no action is connected here and no menu is shown.
 */
#include "features/client_sheet/presentation/zelmo_grid_menus.h"

#include "core/theme/theme_colors.h"
#include "features/client_sheet/domain/zelmo_row_colors.h"
#include "shared/widgets/app_colors.h"

#include <QPainter>
#include <QPixmap>

namespace zelmo {

namespace {

// The menu deletes itself once closed, so a pointer to it must not be used after that.
QMenu* menuWithItemHeight(QWidget* parent, int height) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 14px 0 10px; }").arg(height - 8));
    return menu;
}

}  // namespace

QIcon ZelmoGridMenus::swatch(const QColor& color, int size, qreal radius) {
    // Twice the pixels with a ratio of 2 keeps the icon sharp on dense screens while drawing stays
    // in logical units: size 16 makes a 32 by 32 pixmap.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColors::of(ColorRole::Line), 1));
    painter.setBrush(color.alpha() > 0 ? QBrush(color) : QBrush(Qt::NoBrush));
    // The half-pixel inset keeps the 1-pixel border inside the pixmap: for size 16 it runs from
    // 0.5 to 15.5.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    return QIcon(pixmap);
}

QIcon ZelmoGridMenus::paletteIcon() {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::muted(), 1.4));
    painter.drawEllipse(QRectF(2, 2, 16, 16));
    const QList<std::pair<QPointF, QColor>> dots = {{{7, 7}, ThemeColors::of(Tone::Danger)},
                                                    {{13, 7}, ThemeColors::of(Tone::Success)},
                                                    {{7, 13}, ThemeColors::of(Tone::Info)},
                                                    {{13, 13}, ThemeColors::of(Tone::Warning)}};
    painter.setPen(Qt::NoPen);
    for (const auto& [centre, color] : dots) {
        painter.setBrush(color);
        painter.drawEllipse(centre, 2, 2);
    }
    return QIcon(pixmap);
}

QMenu* ZelmoGridMenus::rowColorMenu(QWidget* parent) {
    QMenu* menu = menuWithItemHeight(parent, 38);
    for (const ZelmoRowColors::Entry& entry : ZelmoRowColors::palette) {
        QAction* action = menu->addAction(swatch(ZelmoRowColors::resolve(QLatin1String(entry.key)), 16, 4), QString::fromLatin1(entry.label));
        action->setData(QString::fromLatin1(entry.key));
    }
    return menu;
}

QMenu* ZelmoGridMenus::highlightMenu(QWidget* parent) {
    QMenu* menu = menuWithItemHeight(parent, 36);
    // Without data the action's data() is an invalid QVariant, which sets clearing apart from a
    // palette key.
    menu->addAction(QStringLiteral("Clear highlight"));
    for (const ZelmoRowColors::Entry& entry : ZelmoRowColors::palette) {
        if (QLatin1String(entry.key) == QLatin1String("white")) {
            continue;
        }
        QAction* action = menu->addAction(swatch(ZelmoRowColors::resolve(QLatin1String(entry.key)), 15, 3), QString::fromLatin1(entry.label));
        action->setData(QString::fromLatin1(entry.key));
    }
    return menu;
}

}  // namespace zelmo
