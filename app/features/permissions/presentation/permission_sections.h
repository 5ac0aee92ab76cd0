#pragma once

#include <QString>

#include <vector>

namespace zelmo {

struct PermissionEntry {
    QString label;
    QString path;
};

struct PermissionSection {
    QString section;
    std::vector<PermissionEntry> items;
};

// The screens whose access the permissions page edits, by navigation group. The member area, the
// membership administration, the permissions page itself and the payroll gate are left out: they
// keep the built-in access (or a row stored some other way).
const std::vector<PermissionSection>& permissionSections();

}  // namespace zelmo
