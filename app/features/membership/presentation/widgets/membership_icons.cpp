/*
 * Turns a glyph name into a QIcon from one of two sources. icon() first asks drawn() for strokes
 * made here, and only when that gives none does it pass the request on to the icon sets of other
 * parts of the app. The two switches split the enum between them, so a glyph with a case in both
 * would take the strokes from drawn().
 */
#include "features/membership/presentation/widgets/membership_icons.h"

#include "features/booking/presentation/widgets/booking_icons.h"
#include "features/calls/presentation/widgets/call_record_icons.h"
#include "shared/widgets/account_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <optional>

namespace zelmo {
namespace {

using Glyph = MembershipIcons::Glyph;

// Gives the strokes of the four glyphs drawn here, or nothing for the rest. The coordinates share
// one frame centred on (12, 12): the seal reaches from 2.5 to 21.5, and the pause circle of radius
// 9.5 spans the same, from 12 - 9.5 to 12 + 9.5.
std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::verified:
        // A scalloped seal, drawn as an eight-pointed star, with a check across it.
        g.polygon({{12, 2.5}, {14.6, 5.6}, {18.7, 5.3}, {18.4, 9.4}, {21.5, 12}, {18.4, 14.6}, {18.7, 18.7},
                   {14.6, 18.4}, {12, 21.5}, {9.4, 18.4}, {5.3, 18.7}, {5.6, 14.6}, {2.5, 12}, {5.6, 9.4},
                   {5.3, 5.3}, {9.4, 5.6}});
        g.details.moveTo(8.5, 12.2);
        g.details.lineTo(11, 14.7);
        g.details.lineTo(15.8, 9.6);
        return g;
    case Glyph::pause:
        g.circle({12, 12}, 9.5);
        g.line({10, 8.5}, {10, 15.5});
        g.line({14, 8.5}, {14, 15.5});
        return g;
    case Glyph::checklist:
        g.polyline({{3.5, 7}, {5.5, 9}, {9, 5}});
        g.polyline({{3.5, 16}, {5.5, 18}, {9, 14}});
        g.line({12, 7.5}, {20.5, 7.5});
        g.line({12, 16.5}, {20.5, 16.5});
        return g;
    case Glyph::upload:
        g.polyline({{4, 15}, {4, 20}, {20, 20}, {20, 15}});
        g.line({12, 16}, {12, 4});
        g.polyline({{7, 9}, {12, 4}, {17, 9}});
        return g;
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon MembershipIcons::icon(Glyph glyph, const QColor& color) {
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        // QIcon takes ownership of the engine, so nothing here deletes it.
        return QIcon(new StrokeIconEngine(*own, color, false));
    }
    switch (glyph) {
    case Glyph::card:
        return NavIcons::icon(QStringLiteral("card_membership_outlined"), color);
    case Glyph::payments:
        return NavIcons::icon(QStringLiteral("payments_outlined"), color);
    case Glyph::receipt:
        return NavIcons::icon(QStringLiteral("receipt_long_outlined"), color);
    case Glyph::people:
        return NavIcons::icon(QStringLiteral("group_outlined"), color);
    case Glyph::personAdd:
        return NavIcons::icon(QStringLiteral("person_add_outlined"), color);
    case Glyph::clock:
        return AccountIcons::icon(AccountIcons::Glyph::clock, color);
    case Glyph::add:
        return AppIcons::icon(AppIcons::Glyph::plus, color);
    case Glyph::bin:
        return BookingIcons::icon(BookingIcons::Glyph::bin, color);
    case Glyph::edit:
        return CallRecordIcons::icon(CallRecordIcons::Glyph::edit, color);
    case Glyph::approve:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::reject:
        return CallRecordIcons::icon(CallRecordIcons::Glyph::cancelCircle, color);
    // A glyph added to the enum without a case in either switch ends here as a null icon, which
    // draws nothing.
    default:
        return {};
    }
}

}  // namespace zelmo
