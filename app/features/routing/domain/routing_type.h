#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
enum class RoutingTypeValue { user, ringGroup, voicemail, forward };
inline constexpr std::array<WireEntry, 4> kRoutingTypeEntries = {{
    {"user", "One agent", Tone::Neutral, "person"},
    {"ring_group", "Ring group", Tone::Neutral, "group"},
    {"voicemail", "Voicemail", Tone::Neutral, "voicemail"},
    {"forward", "Forward to a number", Tone::Neutral, "forward"},
}};
}  // namespace detail

// Where a number's calls go. `user` and `ringGroup` need a target (a profile id or a ring group id);
// `forward` uses the number's forward number.
class RoutingType : public WireEnum<detail::RoutingTypeValue, detail::kRoutingTypeEntries> {
public:
    using enum detail::RoutingTypeValue;
    using Value = detail::RoutingTypeValue;
    using WireEnum::WireEnum;
    using WireEnum::icon;

    static constexpr std::array<Value, 4> all() { return {user, ringGroup, voicemail, forward}; }

    // Exact wire text only; anything else, value names such as "ringGroup" included, is voicemail.
    static RoutingType fromWire(const std::optional<QString>& wire) { return find(wire).value_or(voicemail); }

    bool needsTarget() const { return *this == user || *this == ringGroup; }
};

}  // namespace zelmo
