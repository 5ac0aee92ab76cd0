/*
 * Draws a fixed-size square icon, turned by the last pulse it was given; the caller drives the
 * motion through setPulse().
 */
#include "features/softphone/presentation/widgets/ringing_icon.h"

#include "shared/widgets/material_icons.h"

#include <QPainter>

#include <numbers>

namespace zelmo::detail {

RingingIcon::RingingIcon(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void RingingIcon::setPulse(qreal value) {
    m_pulse = value;
    update();
}

void RingingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Pulse 0 tilts by about -2.9 degrees, 0.5 stands upright and 1 tilts by about +2.9. The
    // translations around it make the centre the pivot.
    painter.rotate((m_pulse - 0.5) * 0.1 * 180 / std::numbers::pi);
    painter.translate(-width() / 2.0, -height() / 2.0);
    MaterialIcons::icon(u"ring_volume", palette().color(QPalette::Highlight)).paint(&painter, rect());
}

}  // namespace zelmo::detail
