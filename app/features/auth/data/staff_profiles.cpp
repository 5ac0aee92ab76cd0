/*
 * Adds the staff conditions and the name order to a query the caller has begun and still has to
 * run.
 */
#include "features/auth/data/staff_profiles.h"

#include "features/auth/domain/app_role.h"

#include "supabase/order_direction.h"

namespace zelmo {

supabase::QueryBuilder& StaffProfiles::activeByName(supabase::QueryBuilder& query) {
    QList<supabase::FilterValue> staff;
    // Roles are listed one by one, so a new role stays out until it is added here.
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent}) {
        staff.append(role.wire());
    }
    return query.eq(QStringLiteral("is_active"), true)
        .in(QStringLiteral("role"), std::move(staff))
        .order(QStringLiteral("full_name"), supabase::ascending);
}

}  // namespace zelmo
