/*
 * Builds the bar's widgets once, in a fixed order, and afterwards changes only their texts and
 * visibility. It keeps no selection of its own: the caller passes the count and the right to
 * delete to showSelection(), and the four selection widgets are shown or hidden from those two
 * values. Presses go the other way, as signals that carry at most a colour key or a spacer flag.
 */
#include "features/client_sheet/presentation/zelmo_grid_toolbar.h"

#include "core/theme/style_role.h"
#include "features/client_sheet/presentation/zelmo_grid_menus.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace zelmo {

namespace {

// A bin in the danger colour.
QIcon deleteIcon() {
    QPixmap pixmap(40, 40);
    // Two device pixels per logical one make the 40 x 40 pixmap a 20 x 20 canvas, so the
    // coordinates below fit the 20 x 20 icon size set in iconButton(). The ratio is set before the
    // painter opens, so that it draws in logical units.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::danger(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(4, 5.5), QPointF(16, 5.5));
    painter.drawPolyline(QPolygonF({QPointF(8, 5.5), QPointF(8, 3.5), QPointF(12, 3.5), QPointF(12, 5.5)}));
    painter.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(6.5, 17), QPointF(13.5, 17), QPointF(14.5, 5.5)}));
    return QIcon(pixmap);
}

QToolButton* iconButton(const QIcon& icon, const QString& tip) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(plainToolTip(tip));
    return button;
}

}  // namespace

ZelmoGridToolbar::ZelmoGridToolbar(QWidget* parent)
    : QWidget(parent),
      m_title(new ElidedLabel(QStringLiteral("Rows"))),
      m_count(new QLabel),
      m_color(iconButton(ZelmoGridMenus::paletteIcon(), QStringLiteral("Row colour"))),
      m_delete(iconButton(deleteIcon(), QStringLiteral("Delete selected rows"))),
      m_clear(new QPushButton(QStringLiteral("Clear"))),
      m_spacer(new QPushButton(QStringLiteral("Spacer"))),
      m_addRow(new QPushButton(QStringLiteral("Add row"))) {
    QFont title = m_title->font();
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    // Ignored keeps the title's own width out of the bar's size, so a long title can't widen the
    // bar; its stretch of 1 gives it the room the others leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_clear->setFlat(true);
    StyleRoles::apply(m_spacer, StyleRole::Outlined);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(m_title, 1);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_count, m_color, m_delete, m_clear, m_spacer, m_addRow}) {
        layout->addWidget(widget);
    }
    showSelection(0, false);

    connect(m_color, &QToolButton::clicked, this, [this] {
        QMenu* menu = ZelmoGridMenus::rowColorMenu(this);
        // popup() returns at once, so the choice arrives later through this signal, with the
        // colour key in the entry's data.
        connect(menu, &QMenu::triggered, this, [this](QAction* action) { emit colorChosen(action->data().toString()); });
        menu->popup(m_color->mapToGlobal(QPoint(0, m_color->height())));
    });
    connect(m_delete, &QToolButton::clicked, this, &ZelmoGridToolbar::deleteClicked);
    connect(m_clear, &QPushButton::clicked, this, &ZelmoGridToolbar::clearClicked);
    connect(m_spacer, &QPushButton::clicked, this, [this] { emit addRowClicked(true); });
    connect(m_addRow, &QPushButton::clicked, this, [this] { emit addRowClicked(false); });
}

void ZelmoGridToolbar::setTitle(const QString& title) { m_title->setText(title); }

QString ZelmoGridToolbar::title() const { return m_title->text(); }

// With (3, false) the bar reads "3 selected" and shows the colour and Clear buttons without
// delete; with (0, true) all four are hidden.
void ZelmoGridToolbar::showSelection(int count, bool canDelete) {
    m_count->setText(QString::number(count) + QStringLiteral(" selected"));
    m_count->setVisible(count > 0);
    m_color->setVisible(count > 0);
    m_delete->setVisible(count > 0 && canDelete);
    m_clear->setVisible(count > 0);
}

}  // namespace zelmo
