#pragma once

#include "supabase/query_builder.h"

namespace zelmo {

// Reads of "profiles" that offer people to give work to (payroll employees, ring-group members,
// routing targets): the company's staff only, super admins, admins and agents, never its members,
// who are customers. Active profiles, by name A to Z.
class StaffProfiles {
public:
    StaffProfiles() = delete;

    // Narrows `query`, a select from "profiles", to active staff and orders it by full name A to Z.
    static supabase::QueryBuilder& activeByName(supabase::QueryBuilder& query);
};

}  // namespace zelmo
