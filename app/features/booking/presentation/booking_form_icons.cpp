/*
 * Builds the booking form's icons from vector shapes. A glyph value picks the strokes and dots,
 * which are collected in an IconGlyph and passed with the colour to a StrokeIconEngine behind a
 * QIcon.
 */
#include "features/booking/presentation/booking_form_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = BookingFormIcons::Glyph;

IconGlyph drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::paste:
        g.rect({5, 5, 14, 16}, 2);
        g.rect({9, 3, 6, 4}, 1);
        g.line({8.5, 12}, {15.5, 12});
        g.line({8.5, 15.5}, {13.5, 15.5});
        break;
    case Glyph::magicWand:
        g.line({4, 20}, {15, 9});
        g.line({13, 7}, {17, 11});
        g.line({18.5, 3}, {18.5, 6});
        g.line({17, 4.5}, {20, 4.5});
        g.dot({20, 11}, 1.1);
        g.dot({12.5, 4}, 1.1);
        break;
    case Glyph::help:
        g.circle({12, 12}, 9);
        // The hook of the question mark runs from its left end over the top at (12, 7), round the
        // right side and down to (12, 13.5); the dot sits below it.
        g.details.moveTo(9.5, 9.5);
        g.details.cubicTo(9.5, 7.8, 10.6, 7, 12, 7);
        g.details.cubicTo(13.5, 7, 14.5, 8, 14.5, 9.3);
        g.details.cubicTo(14.5, 11.2, 12, 11.4, 12, 13.5);
        g.dot({12, 16.8}, 1.2);
        break;
    case Glyph::expandMore:
        g.polyline({{7, 10}, {12, 15}, {17, 10}});
        break;
    case Glyph::expandLess:
        g.polyline({{7, 14}, {12, 9}, {17, 14}});
        break;
    }
    return g;
}

}  // namespace

// The QIcon takes ownership of the engine, so nothing here deletes it.
QIcon BookingFormIcons::icon(Glyph glyph, const QColor& color) { return QIcon(new StrokeIconEngine(drawn(glyph), color)); }

}  // namespace zelmo
