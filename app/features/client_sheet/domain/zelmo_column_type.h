#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class ZelmoColumnTypeValue { text, number, date, time, dropdown, agent, phone };
inline constexpr std::array<WireEntry, 7> kZelmoColumnTypeEntries = {{
    {"text", "Text"},
    {"number", "Number"},
    {"date", "Date"},
    {"time", "Time"},
    {"dropdown", "Dropdown"},
    {"agent", "Agent"},
    {"phone", "Phone"},
}};
}  // namespace detail

// How a sheet column's values are edited and shown.
class ZelmoColumnType : public WireEnum<detail::ZelmoColumnTypeValue, detail::kZelmoColumnTypeEntries> {
public:
    using enum detail::ZelmoColumnTypeValue;
    using WireEnum::WireEnum;

    // Unknown and missing types read as text.
    static ZelmoColumnType fromWire(const std::optional<QString>& wire) { return find(wire).value_or(text); }
};

}  // namespace zelmo
