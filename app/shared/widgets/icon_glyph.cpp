/*
 * Collects the parts of an icon as painter paths: the helpers append to one of the three paths,
 * and repeated calls add up in the same glyph.
 */
#include "shared/widgets/icon_glyph.h"

#include <QList>
#include <QPolygonF>

namespace zelmo {

void IconGlyph::line(QPointF from, QPointF to) {
    details.moveTo(from);
    details.lineTo(to);
}

void IconGlyph::polyline(std::initializer_list<QPointF> points) {
    auto it = points.begin();
    // The first point is read without a check, so the list must hold at least one point.
    details.moveTo(*it);
    for (++it; it != points.end(); ++it) {
        details.lineTo(*it);
    }
}

void IconGlyph::dot(QPointF centre, qreal radius) { dots.addEllipse(centre, radius, radius); }

void IconGlyph::rect(QRectF box, qreal radius) { body.addRoundedRect(box, radius, radius); }

void IconGlyph::circle(QPointF centre, qreal radius) { body.addEllipse(centre, radius, radius); }

void IconGlyph::polygon(std::initializer_list<QPointF> points) {
    body.addPolygon(QPolygonF(QList<QPointF>(points)));
    body.closeSubpath();
}

void IconGlyph::person(qreal x, qreal headY, qreal headRadius, qreal halfWidth, qreal bottom) {
    circle({x, headY}, headRadius);
    // Height of the curve's two control points, not of the shoulders: the curve peaks three
    // quarters of the way from `bottom` up to `top`.
    const qreal top = headY + headRadius + 2.5;
    body.moveTo(x - halfWidth, bottom);
    body.cubicTo(x - halfWidth, top, x + halfWidth, top, x + halfWidth, bottom);
    body.closeSubpath();
}

void IconGlyph::waves(QPointF centre, std::initializer_list<qreal> radii) {
    for (const qreal r : radii) {
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Angles run counter-clockwise from three o'clock: from -40 through the top to 220, which
        // leaves a gap of 100 degrees centred on the bottom.
        details.arcMoveTo(box, -40);
        details.arcTo(box, -40, 260);
    }
}

QPainterPath IconGlyph::handset() {
    QPainterPath p;
    p.moveTo(8.6, 3.5);
    p.lineTo(5.2, 4.6);
    p.cubicTo(3.4, 9.5, 14.5, 20.6, 19.4, 18.8);
    p.lineTo(20.5, 15.4);
    p.lineTo(16.4, 13.2);
    p.lineTo(14.6, 15.2);
    p.cubicTo(12, 14, 10, 12, 8.8, 9.4);
    p.lineTo(10.8, 7.6);
    p.closeSubpath();
    return p;
}

}  // namespace zelmo
