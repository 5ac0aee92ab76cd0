/*
 * Turns a glyph into an icon by one of two routes. icon() first asks drawn() for strokes defined
 * here and, when there are none, takes the mark from the navigation, account or booking set.
 * destination() only picks a glyph for a routing type and passes it to icon(), so both share the
 * same drawings. No state is kept between calls.
 */
#include "features/routing/presentation/widgets/routing_icons.h"

#include "features/booking/presentation/widgets/booking_icons.h"
#include "shared/widgets/account_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = RoutingIcons::Glyph;

// The shaft and the head share the point `to`, which is the tip; the head runs from one wing
// through it to the other.
void arrow(IconGlyph& g, QPointF from, QPointF to, QPointF wingA, QPointF wingB) {
    g.line(from, to);
    g.polyline({wingA, to, wingB});
}

// An empty result tells icon() to look in the other sets, so a glyph added here takes precedence
// over them. All drawings share one coordinate space in which y grows downwards.
std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::calendarOff:
        // Given as x, y, width and height: the right edge is 3.5 + 17 = 20.5, where the line below
        // also ends.
        g.rect({3.5, 5, 17, 15.5}, 2);
        g.line({3.5, 9.5}, {20.5, 9.5});
        g.line({8, 3}, {8, 6.5});
        g.line({16, 3}, {16, 6.5});
        // The two strokes of the cross meet at (12, 15).
        g.line({9.5, 12.5}, {14.5, 17.5});
        g.line({14.5, 12.5}, {9.5, 17.5});
        return g;
    case Glyph::forward:
        // The curve ends at (13, 9.5) and the line carries it on to (20, 9.5), which is also the
        // tip of the head, so these points must change together.
        g.details.moveTo(4, 18);
        g.details.cubicTo(4, 12, 8, 9.5, 13, 9.5);
        g.details.lineTo(20, 9.5);
        g.polyline({{15.5, 5}, {20, 9.5}, {15.5, 14}});
        return g;
    case Glyph::dash:
        g.line({6, 12}, {18, 12});
        return g;
    case Glyph::timer:
        g.circle({12, 13.5}, 7.5);
        g.line({10, 2.5}, {14, 2.5});
        g.line({12, 2.5}, {12, 6});
        g.line({12, 13.5}, {12, 9.5});
        g.line({18, 6.5}, {19.5, 5});
        return g;
    case Glyph::globe:
        g.circle({12, 12}, 9);
        g.line({3, 12}, {21, 12});
        // Two curves join the top and bottom of the circle, with control points 4.5 to the left
        // (7.5) and to the right (16.5) of the centre, so they mirror each other.
        g.details.moveTo(12, 3);
        g.details.cubicTo(7.5, 8, 7.5, 16, 12, 21);
        g.details.moveTo(12, 3);
        g.details.cubicTo(16.5, 8, 16.5, 16, 12, 21);
        return g;
    case Glyph::voice:
        g.person(9, 8, 4, 6.5, 20.5);
        g.details.moveTo(17, 6);
        g.details.cubicTo(18.5, 7.5, 18.5, 10.5, 17, 12);
        g.details.moveTo(19.5, 3.5);
        g.details.cubicTo(22.5, 6.5, 22.5, 11.5, 19.5, 14.5);
        return g;
    case Glyph::arrowUp:
        // The wings lie 6 below the tip at y 4; the down arrow mirrors this, with wings at 14 and
        // its tip at 20.
        arrow(g, {12, 20}, {12, 4}, {6, 10}, {18, 10});
        return g;
    case Glyph::arrowDown:
        arrow(g, {12, 4}, {12, 20}, {6, 14}, {18, 14});
        return g;
    default:
        return std::nullopt;
    }
}

// Adds the suffix the names share, so "call_split" is looked up as "call_split_outlined".
QIcon nav(const char* name, const QColor& color) {
    return NavIcons::icon(QString::fromLatin1(name) + QStringLiteral("_outlined"), color);
}

}  // namespace

QIcon RoutingIcons::icon(Glyph glyph, const QColor& color) {
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        // QIcon takes ownership of the engine.
        return QIcon(new StrokeIconEngine(*own, color));
    }
    using Booking = BookingIcons::Glyph;
    switch (glyph) {
    case Glyph::dialpad:
        return nav("dialpad", color);
    case Glyph::people:
        return nav("group", color);
    case Glyph::person:
        return nav("person", color);
    case Glyph::voicemail:
        return nav("voicemail", color);
    case Glyph::callSplit:
        return nav("call_split", color);
    case Glyph::close:
        return nav("close", color);
    case Glyph::clock:
        return AccountIcons::icon(AccountIcons::Glyph::clock, color);
    case Glyph::edit:
        return BookingIcons::icon(Booking::edit, color);
    case Glyph::bin:
        return BookingIcons::icon(Booking::bin, color);
    case Glyph::add:
        return BookingIcons::icon(Booking::add, color);
    case Glyph::refresh:
        return BookingIcons::icon(Booking::refresh, color);
    default:
        return {};
    }
}

QIcon RoutingIcons::destination(const std::optional<RoutingType>& type, const QColor& color) {
    if (!type) {
        return icon(Glyph::dash, color);
    }
    // There is no default, so a compiler can warn when a routing type is added without a mark; a
    // value outside the cases gets an empty icon.
    switch (RoutingType::Value(*type)) {
    case RoutingType::user:
        return icon(Glyph::person, color);
    case RoutingType::ringGroup:
        return icon(Glyph::people, color);
    case RoutingType::voicemail:
        return icon(Glyph::voicemail, color);
    case RoutingType::forward:
        return icon(Glyph::forward, color);
    }
    return {};
}

}  // namespace zelmo
