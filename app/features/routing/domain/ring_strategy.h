/*
 * Defines the ways a ring group can ring, each with its backend text, a label and a one-line
 * description.
 */
#pragma once

#include "core/data/wire_enum.h"

#include <array>

namespace zelmo {

namespace detail {
// The order ties the lists together: longestIdle is 2, and so are its wire entry and its
// description. A value inserted here must go to the same place in both tables.
enum class RingStrategyValue { simultaneous, roundRobin, longestIdle, sequential };
inline constexpr std::array<WireEntry, 4> kRingStrategyEntries = {{
    {"simultaneous", "All at once"},
    {"round_robin", "Round robin"},
    {"longest_idle", "Longest idle"},
    {"sequential", "In order"},
}};
// A text left out would still compile: its slot becomes a null pointer, which QString::fromUtf8
// turns into an empty string.
inline constexpr std::array<const char*, 4> kRingStrategyDescriptions = {
    "Everyone rings together; first to pick up gets it.",
    "Takes turns, so the load spreads evenly across the group.",
    "Rings whoever has gone longest without a call.",
    "Rings members one at a time, in priority order.",
};
}  // namespace detail

// How a ring group rings its members.
class RingStrategy : public WireEnum<detail::RingStrategyValue, detail::kRingStrategyEntries> {
public:
    using enum detail::RingStrategyValue;
    using Value = detail::RingStrategyValue;
    using WireEnum::WireEnum;

    // A new value has to be added here by hand, and the size raised with it.
    static constexpr std::array<Value, 4> all() { return {simultaneous, roundRobin, longestIdle, sequential}; }

    // Unknown and missing strategies ring everyone at once.
    static RingStrategy fromWire(const std::optional<QString>& wire) { return find(wire).value_or(simultaneous); }

    QString description() const {
        return QString::fromUtf8(detail::kRingStrategyDescriptions[static_cast<std::size_t>(index())]);
    }
};

}  // namespace zelmo
