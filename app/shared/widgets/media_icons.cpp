/*
 * Builds a media icon in two steps: glyphFor() fills an IconGlyph with paths on the 24 by 24 grid,
 * then icon() gives it to a stroke engine that the QIcon owns. The replay and forward icons share
 * circularArrow().
 */
#include "shared/widgets/media_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QFont>
#include <QTransform>

namespace zelmo {
namespace {

using Glyph = MediaIcons::Glyph;

// Three quarters of a circle, open at the top right, with the arrowhead at its start; mirrored it
// turns forward.
void circularArrow(IconGlyph& g, qreal radius) {
    const QRectF box(12 - radius, 12 - radius, 2 * radius, 2 * radius);
    // Starts at 100 degrees, just left of the top, and sweeps 280 counter-clockwise to 380, that
    // is 20, leaving the 80 degrees between 20 and 100 open.
    g.details.arcMoveTo(box, 100);
    g.details.arcTo(box, 100, 280);
    // Gives the first point of the whole path, so `details` must be empty when this function is
    // called, and the point is read before the arrowhead is added.
    const QPointF start = g.details.pointAtPercent(0);
    g.polyline({start + QPointF(3.2, -2.6), start, start + QPointF(3, 2.8)});
}

// "10" in the middle of the arrow, filled so that it stays legible at small sizes.
void tenSeconds(IconGlyph& g) {
    QFont font;
    font.setPixelSize(8);
    font.setBold(true);
    g.dots.addText(QPointF(7.2, 15), font, QStringLiteral("10"));
}

IconGlyph glyphFor(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::replay:
        circularArrow(g, 8);
        g.polygon({{10, 8.8}, {15, 12}, {10, 15.2}});
        break;
    case Glyph::replay10:
        circularArrow(g, 9);
        tenSeconds(g);
        break;
    case Glyph::forward10: {
        IconGlyph back;
        circularArrow(back, 9);
        // The scaling applies to a point first, then the shift, so x becomes 24 - x: 4 maps to 20,
        // and the centre at 12 stays put.
        const QTransform mirror = QTransform().translate(24, 0).scale(-1, 1);
        g.details = mirror.map(back.details);
        // Added after the mirroring and to `dots`, so the digits are not reversed.
        tenSeconds(g);
        break;
    }
    case Glyph::hourglass:
        g.line({6, 3}, {18, 3});
        g.line({6, 21}, {18, 21});
        g.polyline({{7, 3}, {7, 6.5}, {12, 12}, {7, 17.5}, {7, 21}});
        g.polyline({{17, 3}, {17, 6.5}, {12, 12}, {17, 17.5}, {17, 21}});
        break;
    case Glyph::shield:
        g.body.moveTo(12, 2.5);
        g.body.lineTo(19.5, 5.5);
        g.body.cubicTo(19.5, 13, 17, 18.5, 12, 21.5);
        g.body.cubicTo(7, 18.5, 4.5, 13, 4.5, 5.5);
        g.body.closeSubpath();
        g.polyline({{8.6, 12}, {11, 14.4}, {15.6, 9.6}});
        break;
    case Glyph::callback:
        // Shrinks the handset to 0.8 and then shifts it down and right: its corner (20.5, 15.4)
        // lands on (17.4, 16.92), which leaves the top right to the arrow.
        g.body = QTransform().translate(1, 4.6).scale(0.8, 0.8).map(IconGlyph::handset());
        g.polyline({{21, 7}, {14.5, 7}});
        g.polyline({{17.5, 3.8}, {14.3, 7}, {17.5, 10.2}});
        break;
    case Glyph::arrowBack:
        g.line({20, 12}, {4.5, 12});
        g.polyline({{11, 5}, {4, 12}, {11, 19}});
        break;
    }
    return g;
}

}  // namespace

QIcon MediaIcons::icon(Glyph glyph, const QColor& color) { return QIcon(new StrokeIconEngine(glyphFor(glyph), color)); }

}  // namespace zelmo
