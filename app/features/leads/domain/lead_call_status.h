#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
enum class LeadCallStatusValue { newLead, called, noAnswer, voicemail, callback, booked, dnc };
// Icons are Material Icons names; the UI kit maps them to its glyphs.
inline constexpr std::array<WireEntry, 7> kLeadCallStatusEntries = {{
    {"new", "New", Tone::Neutral, "fiber_new"},
    {"called", "Called", Tone::Info, "phone"},
    {"no_answer", "No Answer", Tone::Warning, "phone_missed"},
    {"voicemail", "Voicemail", Tone::Special, "voicemail"},
    {"callback", "Callback", Tone::Accent, "phone_callback"},
    {"booked", "Booked", Tone::Success, "check_circle_outline"},
    {"dnc", "Do Not Call", Tone::Danger, "block"},
}};
// The same icons as code points of the Material Icons font, for painters that draw from the font.
inline constexpr std::array<char32_t, 7> kLeadCallStatusGlyphs = {0xF055, 0xF290, 0xF28F, 0xF4A4,
                                                                   0xF05F5, 0xE15A, 0xEED1};
}  // namespace detail

// The outcome of the calls to a lead so far. The values are offered in this order everywhere (the
// status filter, the outcome menu).
class LeadCallStatus : public WireEnum<detail::LeadCallStatusValue, detail::kLeadCallStatusEntries> {
public:
    using enum detail::LeadCallStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static constexpr std::array<detail::LeadCallStatusValue, 7> all() {
        return {newLead, called, noAnswer, voicemail, callback, booked, dnc};
    }

    // Unknown and missing statuses read as a new lead; the match is exact (case matters).
    static LeadCallStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(newLead); }

    char32_t iconCodePoint() const { return detail::kLeadCallStatusGlyphs[static_cast<std::size_t>(index())]; }
};

}  // namespace zelmo
