/*
 * Defines the presence states with their wire texts, labels, tones and icons, and reads a stored
 * text back into one of them.
 */
#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class AgentPresenceValue { available, busy, away, offline };
inline constexpr std::array<WireEntry, 4> kAgentPresenceEntries = {{
    {"available", "Available", Tone::Success, "check_circle"},
    {"busy", "Busy", Tone::Warning, "phone_in_talk"},
    {"away", "Away", Tone::Paused, "schedule"},
    {"offline", "Offline", Tone::Neutral, "power_settings_new"},
}};
}  // namespace detail

// A user's availability for inbound calls.
class AgentPresence : public WireEnum<detail::AgentPresenceValue, detail::kAgentPresenceEntries> {
public:
    using enum detail::AgentPresenceValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    // A missing or unknown text counts as offline, so a user is not shown as available for calls
    // on the strength of a value this code doesn't know.
    static AgentPresence fromWire(const std::optional<QString>& wire) { return find(wire).value_or(offline); }
};

}  // namespace zelmo
