#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

namespace zelmo {

// A line icon on a 24 by 24 grid. `body` holds closed shapes: outlined, or filled in an icon's
// filled form; `details` holds strokes and `dots` small solid spots, both cut out of the body where
// they lie inside it in the filled form and drawn as usual elsewhere.
struct IconGlyph {
    QPainterPath body;
    QPainterPath details;
    QPainterPath dots;

    void line(QPointF from, QPointF to);
    void polyline(std::initializer_list<QPointF> points);
    void dot(QPointF centre, qreal radius = 1.4);
    void rect(QRectF box, qreal radius = 2);
    void circle(QPointF centre, qreal radius);
    void polygon(std::initializer_list<QPointF> points);
    // Head and shoulders of a person centred on x, head at `headY`.
    void person(qreal x, qreal headY, qreal headRadius, qreal halfWidth, qreal bottom);
    // Concentric arcs around `centre`, open below, as broadcast waves.
    void waves(QPointF centre, std::initializer_list<qreal> radii);

    // The telephone handset every phone icon shares: earpiece at the top left, mouthpiece at the
    // bottom right, filling the grid.
    static QPainterPath handset();
};

}  // namespace zelmo
