#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class AgentTypeValue { zelmo, outsource };
inline constexpr std::array<WireEntry, 2> kAgentTypeEntries = {{
    {"zelmo", "ZELMO", Tone::Accent},
    {"outsource", "Outsource", Tone::Partner},
}};
}  // namespace detail

// The company's own agents versus outsourced ones.
class AgentType : public WireEnum<detail::AgentTypeValue, detail::kAgentTypeEntries> {
public:
    using enum detail::AgentTypeValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
};

}  // namespace zelmo
