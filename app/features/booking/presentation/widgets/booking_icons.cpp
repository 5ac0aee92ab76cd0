/*
 * Turns a glyph, a booking stage or a delivery state into a coloured icon. Glyphs are first looked
 * up among the shapes drawn here as strokes; the others are borrowed from the icon sets of other
 * features. Stages and delivery states are mapped to a glyph by their index and then take the same
 * path, with their own colour unless the caller gives one.
 */
#include "features/booking/presentation/widgets/booking_icons.h"

#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/delivery_status.h"
#include "features/calls/presentation/widgets/call_record_icons.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/account_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <array>

namespace zelmo {
namespace {

using Glyph = BookingIcons::Glyph;

// Looked up by BookingStatus::index(), so the order here must match those indexes: index 3 gives
// hangup. The lookup has no bounds check, so a new stage needs an entry here.
constexpr std::array<Glyph, 7> kStages = {Glyph::pending,   Glyph::calling,  Glyph::voiceMail, Glyph::hangup,
                                          Glyph::confirmed, Glyph::rejected, Glyph::returned};
// Same rule for DeliveryStatus::index(), from 0 for notSent to 3 for failed.
constexpr std::array<Glyph, 4> kDeliveries = {Glyph::notSent, Glyph::sending, Glyph::sent, Glyph::failed};

// A rounded track with its knob at `knobX`.
void toggle(IconGlyph& g, qreal knobX) {
    // The track spans x 2 to 22 with end radius 5, so a knob at 7 or 17 sits exactly in the centre
    // of its left or right end.
    g.rect({2, 7, 20, 10}, 5);
    g.circle({knobX, 12}, 2.6);
}

// The head and the shaft meet at (4.5, 9.5); the shaft then runs right, bends down and comes back
// left to x 10.
void undoArrow(IconGlyph& g) {
    g.polyline({{9, 5}, {4.5, 9.5}, {9, 14}});
    g.details.moveTo(4.5, 9.5);
    g.details.lineTo(14, 9.5);
    g.details.cubicTo(17.6, 9.5, 20, 12, 20, 15);
    g.details.cubicTo(20, 18, 17.6, 20, 14.5, 20);
    g.details.lineTo(10, 20);
}

// Returns nothing for a glyph that is borrowed from another set, which sends icon() on to its own
// switch. Stage and action glyphs that share a case look identical.
std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::returned:
    case Glyph::undo:
        undoArrow(g);
        return g;
    case Glyph::sent:
    case Glyph::check:
        g.polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 7}});
        return g;
    case Glyph::toggleOn:
        toggle(g, 17);
        return g;
    case Glyph::toggleOff:
        toggle(g, 7);
        return g;
    case Glyph::bin:
        g.line({3.5, 6.5}, {20.5, 6.5});
        g.polyline({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
        g.polygon({{5.5, 6.5}, {18.5, 6.5}, {17.5, 20.5}, {6.5, 20.5}});
        g.line({10, 10.5}, {10, 16.5});
        g.line({14, 10.5}, {14, 16.5});
        return g;
    case Glyph::unlock:
        g.rect({5, 11, 14, 10}, 2);
        g.details.moveTo(8, 11);
        g.details.lineTo(8, 7.5);
        // The shackle's right end stops at y 6.5, above the body's top at 11, which makes the
        // padlock look open.
        g.details.cubicTo(8, 2.5, 15.5, 2.5, 16, 6.5);
        g.dot({12, 16}, 1.4);
        return g;
    case Glyph::swap:
        g.polyline({{4, 8}, {19, 8}});
        g.polyline({{15, 4}, {19, 8}, {15, 12}});
        // The lower arrow is the upper one turned half round about (12, 12), so a change to one
        // must be mirrored: (4, 8) becomes (20, 16).
        g.polyline({{20, 16}, {5, 16}});
        g.polyline({{9, 12}, {5, 16}, {9, 20}});
        return g;
    case Glyph::send:
        g.polygon({{3, 4}, {21, 12}, {3, 20}, {6, 12}});
        g.line({6, 12}, {12, 12});
        return g;
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon BookingIcons::icon(Glyph glyph, const QColor& color, bool filled) {
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        // QIcon takes ownership of the engine, so it is not deleted here. Only these own shapes
        // receive `filled`; for borrowed glyphs it has no effect.
        return QIcon(new StrokeIconEngine(*own, color, filled));
    }
    using Record = CallRecordIcons::Glyph;
    switch (glyph) {
    case Glyph::pending:
        return CallRecordIcons::icon(Record::hourglass, color);
    case Glyph::calling:
        return CallRecordIcons::icon(Record::phoneInTalk, color);
    case Glyph::voiceMail:
        return NavIcons::icon(QStringLiteral("voicemail_outlined"), color);
    case Glyph::hangup:
        return CallRecordIcons::icon(Record::callEnd, color);
    case Glyph::confirmed:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::rejected:
    case Glyph::cancel:
        return CallRecordIcons::icon(Record::cancelCircle, color);
    case Glyph::notSent:
        return AccountIcons::icon(AccountIcons::Glyph::clock, color);
    case Glyph::sending:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::sync, color);
    case Glyph::failed:
        return AppIcons::icon(AppIcons::Glyph::errorCircle, color);
    case Glyph::mail:
        return AccountIcons::icon(AccountIcons::Glyph::mail, color);
    case Glyph::message:
        return AppIcons::icon(AppIcons::Glyph::message, color);
    case Glyph::add:
        return AppIcons::icon(AppIcons::Glyph::plus, color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::search:
        return NavIcons::icon(QStringLiteral("search_outlined"), color);
    case Glyph::tag:
        return NavIcons::icon(QStringLiteral("tag_outlined"), color);
    case Glyph::edit:
        return CallRecordIcons::icon(Record::edit, color);
    // A glyph handled neither in drawn() nor above ends up as an empty icon. Because of this
    // default, compilers do not normally warn about a forgotten enumerator.
    default:
        return {};
    }
}

QIcon BookingIcons::status(const BookingStatus& status, const std::optional<QColor>& color) {
    // A given colour is used as it is, even an invalid one; only an absent optional falls back to
    // the stage's colour.
    return icon(kStages[std::size_t(status.index())], color.value_or(status.color()));
}

QIcon BookingIcons::delivery(const DeliveryStatus& status, const std::optional<QColor>& color) {
    return icon(kDeliveries[std::size_t(status.index())], color.value_or(status.color()));
}

}  // namespace zelmo
