#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
enum class SmsStatusValue { queued, scheduled, sending, sent, delivered, deliveryFailed, rejected };
// Icons are Material Icons names; the UI kit maps them to its glyphs.
inline constexpr std::array<WireEntry, 7> kSmsStatusEntries = {{
    {"queued", "Queued", Tone::Neutral, "schedule"},
    {"scheduled", "Scheduled", Tone::Special, "event"},
    {"sending", "Sending", Tone::Info, "send"},
    {"sent", "Sent", Tone::Info, "done"},
    {"delivered", "Delivered", Tone::Success, "done_all"},
    {"delivery_failed", "Not delivered", Tone::Danger, "error_outline"},
    {"rejected", "Rejected", Tone::Danger, "block"},
}};
}  // namespace detail

// Where one text message stands, from queued to delivered or failed.
class SmsStatus : public WireEnum<detail::SmsStatusValue, detail::kSmsStatusEntries> {
public:
    using enum detail::SmsStatusValue;
    using Value = detail::SmsStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static constexpr std::array<Value, 7> all() {
        return {queued, scheduled, sending, sent, delivered, deliveryFailed, rejected};
    }

    // Unknown and missing states read as queued; the match is exact (case matters).
    static SmsStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(queued); }

    // The provider would not take the message or could not deliver it: the states that offer Retry
    // and show the error text.
    bool isFailed() const { return *this == deliveryFailed || *this == rejected; }
};

}  // namespace zelmo
