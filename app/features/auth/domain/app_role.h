#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class AppRoleValue { superAdmin, admin, agent, member };
inline constexpr std::array<WireEntry, 4> kAppRoleEntries = {{
    {"super_admin", "Super Admin"},
    {"admin", "Admin"},
    {"agent", "Agent"},
    {"member", "Member"},
}};
}  // namespace detail

// What a user may open. The order is the role's index.
class AppRole : public WireEnum<detail::AppRoleValue, detail::kAppRoleEntries> {
public:
    using enum detail::AppRoleValue;
    using WireEnum::WireEnum;

    // Unknown and missing roles get the least privileged role.
    static AppRole fromWire(const std::optional<QString>& wire) { return find(wire).value_or(member); }
};

}  // namespace zelmo
