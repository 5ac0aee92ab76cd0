#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class ContactStatusValue { newContact, active, dnc, archived };
inline constexpr std::array<WireEntry, 4> kContactStatusEntries = {{
    {"new", "New", Tone::Info},
    {"active", "Active", Tone::Success},
    {"dnc", "Do Not Call", Tone::Danger},
    {"archived", "Archived", Tone::Neutral},
}};
}  // namespace detail

// Where a contact stands with the call centre. The values are offered in this order everywhere.
class ContactStatus : public WireEnum<detail::ContactStatusValue, detail::kContactStatusEntries> {
public:
    using enum detail::ContactStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;

    static constexpr std::array<detail::ContactStatusValue, 4> all() { return {newContact, active, dnc, archived}; }

    // Unknown and missing statuses read as a new contact.
    static ContactStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(newContact); }
};

}  // namespace zelmo
