#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class AgentPresenceValue { available, busy, away, offline };
inline constexpr std::array<WireEntry, 4> kAgentPresenceEntries = {{
    {"available", "Available", "#15803D", "check_circle"},
    {"busy", "Busy", "#B45309", "phone_in_talk"},
    {"away", "Away", "#9333EA", "schedule"},
    {"offline", "Offline", "#94A3B8", "power_settings_new"},
}};
}  // namespace detail

// A user's availability for inbound calls.
class AgentPresence : public WireEnum<detail::AgentPresenceValue, detail::kAgentPresenceEntries> {
public:
    using enum detail::AgentPresenceValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static AgentPresence fromWire(const std::optional<QString>& wire) { return find(wire).value_or(offline); }
};

}  // namespace zelmo
