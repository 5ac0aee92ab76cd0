#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class NoiseCancellationModeValue { off, standard, enhanced };
inline constexpr std::array<WireEntry, 3> kNoiseCancellationModeEntries = {{
    {"off", "Off"},
    {"standard", "Standard"},
    {"enhanced", "Enhanced"},
}};
}  // namespace detail

// Noise processing of the microphone, stored under its wire name. `enhanced` only differs from
// `standard` in its name: both turn noise suppression on.
class NoiseCancellationMode
    : public WireEnum<detail::NoiseCancellationModeValue, detail::kNoiseCancellationModeEntries> {
public:
    using enum detail::NoiseCancellationModeValue;
    using WireEnum::WireEnum;

    bool suppressesNoise() const { return *this != off; }
    // Any text that names no mode reads as `standard`.
    static NoiseCancellationMode fromWire(const std::optional<QString>& wire) { return find(wire).value_or(standard); }
};

}  // namespace zelmo
