/*
 * Recolours an icon by painting over its rendered pixmap.
 */
#include "shared/widgets/tinted_pixmap.h"

#include <QPainter>

namespace zelmo {

QPixmap tintedPixmap(const QIcon& icon, const QColor& color, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
    if (pixmap.isNull()) {
        return pixmap;
    }
    QPainter painter(&pixmap);
    // SourceIn takes the new colour but keeps the existing alpha, so transparent parts stay
    // transparent and smooth edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    return pixmap;
}

}  // namespace zelmo
