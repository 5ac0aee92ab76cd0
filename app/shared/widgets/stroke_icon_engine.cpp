/*
 * Renders a vector glyph at whatever size is asked for. paint() settles the colour, has draw()
 * render the glyph into a transparent square image at the device's pixel ratio, then places that
 * image centred in the target rectangle; pixmap() takes the same path over a blank pixmap. Glyph,
 * colour and fill flag are set only in the constructor, and clone() passes them to a new engine.
 */
#include "shared/widgets/stroke_icon_engine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace zelmo {

StrokeIconEngine::StrokeIconEngine(IconGlyph glyph, QColor color, bool filled)
    : m_glyph(std::move(glyph)), m_color(std::move(color)), m_filled(filled) {}

void StrokeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor color = m_color;
    if (mode == QIcon::Disabled) {
        color.setAlphaF(color.alphaF() * 0.45f);
    }
    // Drawn apart first: cutting details out of a filled body must not clear what lies beneath.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal side = qMin(rect.width(), rect.height());
    // Rounded up so a fractional size loses no edge: side 15 at ratio 1.5 needs 22.5, so 23
    // pixels.
    QImage image(QSize(qCeil(side * ratio), qCeil(side * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    draw(image, side, color);
    painter->drawImage(QPointF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0), image);
}

void StrokeIconEngine::draw(QImage& image, qreal side, const QColor& color) const {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Glyph paths use a 24-unit square: at side 48 the scale is 2 and the 2-unit pen comes out 4
    // wide.
    p.scale(side / 24.0, side / 24.0);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(m_filled ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawPath(m_glyph.body);
    // With no body there is nothing to cut from, so a filled glyph is then drawn like an outlined
    // one.
    if (!m_filled || m_glyph.body.isEmpty()) {
        p.setBrush(Qt::NoBrush);
        p.drawPath(m_glyph.details);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(m_glyph.dots);
        return;
    }
    // Inside the filled body the details are cut out; outside it they are drawn as usual.
    QPainterPath outside;
    outside.addRect(QRectF(-2, -2, 28, 28));
    outside = outside.subtracted(m_glyph.body);
    for (const bool inside : {true, false}) {
        p.setClipPath(inside ? m_glyph.body : outside);
        // Clear erases whatever the pen and brush cover, so their colour only matters in the
        // second pass.
        p.setCompositionMode(inside ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(color, inside ? 1.7 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(m_glyph.details);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(m_glyph.dots);
    }
}

QPixmap StrokeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* StrokeIconEngine::clone() const { return new StrokeIconEngine(m_glyph, m_color, m_filled); }

}  // namespace zelmo
