/*
 * Paints a circle into a transparent pixmap with a device pixel ratio of 2, so a diameter of 10
 * fills 20 by 20 real pixels.
 */
#include "shared/widgets/color_dot.h"

#include <QPainter>
#include <QPixmap>

namespace zelmo {

QIcon ColorDot::icon(const QColor& color, int diameter) {
    QPixmap pixmap(QSize(diameter, diameter) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    return QIcon(pixmap);
}

}  // namespace zelmo
