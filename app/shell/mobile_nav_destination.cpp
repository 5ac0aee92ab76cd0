/*
 * Paints one entry of the bottom bar by hand: a pill behind the icon, and the label below it.
 * Path, icon and selection are fixed at construction, so a changed selection needs a new button.
 */
#include "shell/mobile_nav_destination.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shell/nav_glyph.h"

#include <QPainter>

namespace zelmo {

MobileNavDestination::MobileNavDestination(QString path, const QString& label, QString icon, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_path(std::move(path)), m_icon(std::move(icon)), m_selected(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize MobileNavDestination::sizeHint() const { return {88, 64}; }

void MobileNavDestination::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    // Centred across the button: at the hinted width of 88 it runs from 14 to 74.
    const QRectF pill(width() / 2.0 - 30, 8, 60, 30);
    if (m_selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        // Selection wins over hovering, so a selected entry keeps its stronger tint under the
        // mouse.
        painter.setBrush(AppColors::withOpacity(primary, m_selected ? 0.14 : 0.06));
        painter.drawRoundedRect(pill, 15, 15);
    }
    const QColor ink = m_selected ? primary : muted;
    // An unselected "phone" is looked up as "phone_outlined".
    const QString glyph = navGlyph(m_selected ? m_icon : m_icon + QStringLiteral("_outlined"));
    MaterialIcons::icon(glyph, ink).paint(&painter, QRect(int(pill.center().x()) - 11, int(pill.center().y()) - 11, 22, 22));
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(m_selected ? palette().color(QPalette::WindowText) : muted);
    // The pill ends at 38, so the label takes 41 to 59 of the hinted height of 64.
    painter.drawText(QRectF(0, pill.bottom() + 3, width(), 18), Qt::AlignHCenter | Qt::AlignTop, text());
}

}  // namespace zelmo
