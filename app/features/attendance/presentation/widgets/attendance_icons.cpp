/*
 * Draws the icons of the attendance pages from strokes. glyphFor() builds a shape from fixed
 * coordinates, with y growing downwards, and icon() hands it with a colour to a StrokeIconEngine;
 * status() picks a glyph for a status and goes through icon() with that status's colour.
 */
#include "features/attendance/presentation/widgets/attendance_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = AttendanceIcons::Glyph;

// The body shared by dateRange and editCalendar, so a change here shows in both. Their own marks
// go below the line at y 10.
void calendar(IconGlyph& g) {
    g.rect({4, 5.5, 16, 14.5}, 2);
    g.line({4, 10}, {20, 10});
    g.line({8, 3.5}, {8, 7});
    g.line({16, 3.5}, {16, 7});
}

IconGlyph glyphFor(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::logIn:  // an arrow entering a door frame open on the left
        g.polyline({{14, 4}, {19, 4}, {19, 20}, {14, 20}});
        g.line({4, 12}, {15, 12});
        g.polyline({{11, 8}, {15, 12}, {11, 16}});
        break;
    case Glyph::logOut:  // an arrow leaving a door frame open on the right
        g.polyline({{10, 4}, {5, 4}, {5, 20}, {10, 20}});
        g.line({9, 12}, {20, 12});
        g.polyline({{16, 8}, {20, 12}, {16, 16}});
        break;
    case Glyph::download:
        g.line({12, 4}, {12, 15});
        g.polyline({{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
        g.polyline({{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        break;
    case Glyph::dateRange:
        calendar(g);
        g.dot({8.5, 14});
        g.dot({12, 14});
        g.dot({15.5, 14});
        break;
    case Glyph::editCalendar:
        calendar(g);
        g.line({11, 17.5}, {16.5, 12.5});
        break;
    case Glyph::history:
        // Angles are in degrees, and a negative sweep runs clockwise: from 160 over 320 degrees,
        // which leaves a gap of 40 on the left. Both calls need the same start angle, or a
        // straight line would join the two points.
        g.details.arcMoveTo(QRectF(4, 4, 16, 16), 160);
        g.details.arcTo(QRectF(4, 4, 16, 16), 160, -320);
        g.polyline({{3, 9}, {4.6, 12.4}, {7.6, 10.4}});
        g.polyline({{12, 8}, {12, 12}, {15, 14}});
        break;
    case Glyph::running:
        g.circle({12, 12}, 8.5);
        g.polygon({{10, 8.5}, {15.5, 12}, {10, 15.5}});
        break;
    case Glyph::done:
        g.circle({12, 12}, 8.5);
        g.polyline({{8, 12.2}, {11, 15}, {16.2, 9.4}});
        break;
    case Glyph::timer:
        g.circle({12, 13}, 7.5);
        g.line({12, 13}, {12, 9});
        g.line({10, 3}, {14, 3});
        break;
    }
    return g;
}

}  // namespace

// The QIcon takes ownership of the engine.
QIcon AttendanceIcons::icon(Glyph glyph, const QColor& color) { return QIcon(new StrokeIconEngine(glyphFor(glyph), color)); }

QIcon AttendanceIcons::status(AttendanceStatus status) {
    switch (status) {
    case AttendanceStatus::active:
        return icon(Glyph::running, status.color());
    case AttendanceStatus::completed:
        return icon(Glyph::done, status.color());
    // Leaves the switch for the timer icon, which also serves any value the cases do not name.
    case AttendanceStatus::autoClosed:
        break;
    }
    return icon(Glyph::timer, status.color());
}

}  // namespace zelmo
