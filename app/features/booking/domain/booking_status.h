#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
enum class BookingStatusValue { pending, calling, voiceMail, hangup, confirmed, rejected, returned };
// Icons are Material Icons names; the UI kit maps them to its glyphs.
inline constexpr std::array<WireEntry, 7> kBookingStatusEntries = {{
    {"pending", "Pending", Tone::Warning, "pending_actions"},
    {"calling", "Calling", Tone::Info, "phone_in_talk"},
    {"voice_mail", "Voice Mail", Tone::Special, "voicemail"},
    {"hangup", "Hangup", Tone::Danger, "call_end"},
    {"confirmed", "Confirmed", Tone::Success, "check_circle"},
    {"rejected", "Rejected", Tone::Danger, "cancel"},
    {"returned", "Returned", Tone::Neutral, "undo"},
}};
// The same icons as code points of the Material Icons font, for painters that draw from the font.
inline constexpr std::array<char32_t, 7> kBookingStatusGlyphs = {0xF012B, 0xF007E, 0xF0296, 0xF602,
                                                                 0xF635,  0xF616,  0xF0261};
}  // namespace detail

// The stage of a booking in its workflow. Lists of stages (tabs, counts, menus) show them in this
// order.
class BookingStatus : public WireEnum<detail::BookingStatusValue, detail::kBookingStatusEntries> {
public:
    using enum detail::BookingStatusValue;
    using Value = detail::BookingStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static constexpr std::array<Value, 7> all() { return {pending, calling, voiceMail, hangup, confirmed, rejected, returned}; }

    // Unknown and missing stages read as pending; the match is exact (case matters).
    static BookingStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(pending); }

    char32_t iconCodePoint() const { return detail::kBookingStatusGlyphs[static_cast<std::size_t>(index())]; }
};

}  // namespace zelmo
