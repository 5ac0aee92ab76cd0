/*
 * Paints a square logo from a pixmap loaded once in the constructor, or a drawn mark when that
 * pixmap is null.
 */
#include "shared/widgets/app_logo.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelmo {
namespace {

constexpr qreal kMarkShare = 0.56;

}  // namespace

AppLogo::AppLogo(qreal size, qreal radius, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_image(QString::fromLatin1(kAsset)) {
    // Rounds a fractional size up to whole pixels, so 40.5 gives a side of 41.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    if (!m_image.isNull()) {
        // The clip cuts the corners; the whole image is stretched to the square box, whatever its
        // own proportions.
        painter.setClipPath(shape);
        painter.drawPixmap(box, m_image, QRectF(m_image.rect()));
        return;
    }
    painter.fillPath(shape, AppColors::info());
    // In a box 50 pixels wide the mark is about 28 across and starts about 11 from the edges.
    const qreal mark = box.width() * kMarkShare;
    const QRectF markBox(box.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark));
    MaterialIcons::icon(u"headset_mic", AppColors::onColor()).paint(&painter, markBox.toAlignedRect());
}

}  // namespace zelmo
