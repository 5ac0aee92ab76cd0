/*
 * Supplies the leads page's icons from two sources. drawn() is asked first and builds the glyphs
 * that have their own strokes here; for the rest icon() turns to the icon sets of other pages,
 * with an info mark as the last resort. outcome() maps a lead's status to a glyph and passes it
 * through icon() in the status colour.
 */
#include "features/leads/presentation/widgets/lead_icons.h"

#include "features/calls/presentation/widgets/call_record_icons.h"
#include "features/leads/domain/lead_call_status.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <optional>

namespace zelmo {
namespace {

using Glyph = LeadIcons::Glyph;

// A calendar page with its rings and header line; the mark inside is the caller's.
void calendar(IconGlyph& g) {
    // The page spans 3.5 to 20.5 across and 5 to 20.5 down, with the header line at 9.5, so a
    // caller's mark has to stay below that line.
    g.rect({3.5, 5, 17, 15.5}, 2);
    g.line({3.5, 9.5}, {20.5, 9.5});
    g.line({8, 3}, {8, 6.5});
    g.line({16, 3}, {16, 6.5});
}

// An empty result means that the glyph has no strokes of its own and icon() has to look further.
std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::upload:
        g.polygon({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
        g.polyline({{14, 3}, {14, 8}, {19, 8}});
        g.line({12.5, 18}, {12.5, 11});
        g.polyline({{9.5, 14}, {12.5, 11}, {15.5, 14}});
        return g;
    case Glyph::eventAvailable:
        calendar(g);
        g.polyline({{8.5, 14.8}, {11, 17.2}, {15.5, 12.6}});
        return g;
    case Glyph::eventRepeat:
        calendar(g);
        // Moves to the arc's start without drawing a line to it. Qt counts angles counterclockwise
        // from the right, so the arc starts at the top, (12, 11.5), passes left and bottom, and
        // ends on the right at (15.5, 15). The open quarter makes it read as a loop, and the
        // polyline adds the arrowhead near the start.
        g.details.arcMoveTo(QRectF(8.5, 11.5, 7, 7), 90);
        g.details.arcTo(QRectF(8.5, 11.5, 7, 7), 90, 270);
        g.polyline({{10.8, 10.6}, {12.4, 11.5}, {11, 12.8}});
        return g;
    case Glyph::inventory:
        g.rect({3, 4, 18, 5}, 1.5);
        g.polygon({{4.5, 9}, {19.5, 9}, {19.5, 20}, {4.5, 20}});
        g.line({10, 13}, {14, 13});
        return g;
    case Glyph::alert:
        g.circle({12, 12}, 9);
        g.line({12, 7}, {12, 13});
        g.dot({12, 16.5}, 1.3);
        return g;
    case Glyph::note:
        g.polygon({{4, 4}, {20, 4}, {20, 14}, {14, 20}, {4, 20}});
        g.polyline({{20, 14}, {14, 14}, {14, 20}});
        g.line({7.5, 8.5}, {16.5, 8.5});
        g.line({7.5, 12}, {11.5, 12});
        return g;
    case Glyph::newLead:
        g.circle({12, 12}, 9);
        g.line({12, 8}, {12, 16});
        g.line({8, 12}, {16, 12});
        return g;
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon LeadIcons::icon(Glyph glyph, const QColor& color, bool filled) {
    // Only these glyphs honour `filled`; the borrowed icons below are drawn without it.
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        return QIcon(new StrokeIconEngine(*own, color, filled));
    }
    using Record = CallRecordIcons::Glyph;
    switch (glyph) {
    case Glyph::filter:
        return NavIcons::icon(QStringLiteral("filter_alt_outlined"), color);
    case Glyph::phoneInTalk:
        return CallRecordIcons::icon(Record::phoneInTalk, color);
    case Glyph::search:
        return CallRecordIcons::icon(Record::search, color);
    case Glyph::expandMore:
        return NavIcons::icon(QStringLiteral("expand_more"), color);
    case Glyph::called:
        return CallRecordIcons::icon(Record::callMade, color);
    case Glyph::noAnswer:
        return CallRecordIcons::icon(Record::phoneMissed, color);
    case Glyph::voicemail:
        return NavIcons::icon(QStringLiteral("voicemail_outlined"), color);
    case Glyph::callback:
        return CallRecordIcons::icon(Record::callback, color);
    case Glyph::booked:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::doNotCall:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::block, color);
    default:
        // A glyph added to the enum but to neither switch ends up here as an info mark instead of
        // failing.
        return AppIcons::icon(AppIcons::Glyph::info, color);
    }
}

QIcon LeadIcons::outcome(const LeadCallStatus& status) {
    // The position is the status's index(), so the order must follow it and each status needs an
    // entry: index 4 picks the callback glyph. The lookup has no range check, so an index outside
    // 0 to 6 would read past the array.
    static constexpr std::array<Glyph, 7> kOutcomes = {Glyph::newLead,  Glyph::called,   Glyph::noAnswer, Glyph::voicemail,
                                                       Glyph::callback, Glyph::booked, Glyph::doNotCall};
    return icon(kOutcomes[std::size_t(status.index())], status.color());
}

}  // namespace zelmo
