/*
 * Paints a tinted shape with two rounded top corners and a square bottom, in the colour last given
 * to setColor.
 */
#include "features/softphone/presentation/widgets/header_tint.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo::detail {
namespace {

constexpr qreal kRadius = 13;  // the panel's corner, less its border

}  // namespace

HeaderTint::HeaderTint(QWidget* parent) : QWidget(parent) {}

void HeaderTint::setColor(const QColor& color) {
    m_color = color;
    update();
}

void HeaderTint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel stays free at the left, top and right, for the panel's border.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, 0);
    QPainterPath path;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + kRadius);
    // Angles run anticlockwise from three o'clock, so this starts at nine o'clock and turns
    // clockwise to twelve. The square is 26 wide, twice the radius of 13.
    path.arcTo(QRectF(box.left(), box.top(), 2 * kRadius, 2 * kRadius), 180, -90);
    path.lineTo(box.right() - kRadius, box.top());
    path.arcTo(QRectF(box.right() - 2 * kRadius, box.top(), 2 * kRadius, 2 * kRadius), 90, -90);
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    painter.fillPath(path, AppColors::withOpacity(m_color, 0.08));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(box.left(), box.bottom() + 0.5), QPointF(box.right(), box.bottom() + 0.5));
}

}  // namespace zelmo::detail
