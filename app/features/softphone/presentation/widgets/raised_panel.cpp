/*
 * Paints a rounded panel by hand above a drop shadow set up once in the constructor. paintEvent()
 * picks between the solid fill and the palette's surface with a border.
 */
#include "features/softphone/presentation/widgets/raised_panel.h"

#include "core/theme/theme_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace zelmo::detail {

RaisedPanel::RaisedPanel(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(ThemeColors::shadow(56));
    setGraphicsEffect(shadow);
}

void RaisedPanel::setFill(const QColor& color) {
    m_fill = color;
    update();
}

void RaisedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A pill 40 pixels high has a box of 39 and so a radius of 19.5.
    const qreal radius = m_radius < 0 ? box.height() / 2 : m_radius;
    if (m_fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
    } else {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(palette().color(QPalette::Button));
    }
    painter.drawRoundedRect(box, radius, radius);
}

}  // namespace zelmo::detail
