#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
enum class DeliveryStatusValue { notSent, sending, sent, failed };
// Icons are Material Icons names; the UI kit maps them to its glyphs.
inline constexpr std::array<WireEntry, 4> kDeliveryStatusEntries = {{
    {"not_sent", "Not sent", Tone::Neutral, "remove_circle_outline"},
    {"sending", "Sending", Tone::Info, "send"},
    {"sent", "Sent", Tone::Success, "check_circle"},
    {"failed", "Failed", Tone::Danger, "error"},
}};
// The same icons as code points of the Material Icons font.
inline constexpr std::array<char32_t, 4> kDeliveryStatusGlyphs = {0xE518, 0xF0207, 0xF636, 0xF712};
}  // namespace detail

// The state of one confirmation channel (e-mail or SMS) of a booking, and of a logged e-mail.
class DeliveryStatus : public WireEnum<detail::DeliveryStatusValue, detail::kDeliveryStatusEntries> {
public:
    using enum detail::DeliveryStatusValue;
    using Value = detail::DeliveryStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static constexpr std::array<Value, 4> all() { return {notSent, sending, sent, failed}; }

    // Unknown and missing states read as not sent; the match is exact (case matters).
    static DeliveryStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(notSent); }

    char32_t iconCodePoint() const { return detail::kDeliveryStatusGlyphs[static_cast<std::size_t>(index())]; }
};

}  // namespace zelmo
