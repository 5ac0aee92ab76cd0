/*
 * Paints a rounded background from its tint, which is read afresh on each paint.
 */
#include "shared/widgets/tinted_box.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {

TintedBox::TintedBox(Tint tint, QWidget* parent) : QWidget(parent), m_tint(std::move(tint)) {}

void TintedBox::setColor(const QColor& color) {
    m_tint.color = color;
    update();
}

void TintedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen straddles the path, so half a pixel inward keeps the outline sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A 41 by 21 widget leaves a 40 by 20 box, so full rounding is 10.
    const qreal radius = m_tint.radius < 0 ? qMin(box.width(), box.height()) / 2 : m_tint.radius;
    painter.setBrush(AppColors::withOpacity(m_tint.color, m_tint.fillOpacity));
    if (m_tint.outlineOpacity > 0) {
        painter.setPen(QPen(AppColors::withOpacity(m_tint.color, m_tint.outlineOpacity), 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, radius, radius);
}

}  // namespace zelmo
