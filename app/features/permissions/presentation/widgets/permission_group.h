#pragma once

#include "features/permissions/domain/route_access.h"
#include "features/permissions/presentation/permission_sections.h"
#include "shared/widgets/section_card.h"

#include <optional>
#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class PermissionRow;

// One navigation group of the permissions page: a card with the role headings and a row per screen.
class PermissionGroup : public SectionCard {
    Q_OBJECT
public:
    PermissionGroup(const PermissionSection& section, state::ProviderContainer& container, QWidget* parent = nullptr);

    void showAccess(const std::optional<RouteOverrides>& overrides);
    void setEditable(bool editable);

    const std::vector<PermissionRow*>& rows() const { return m_rows; }

private:
    std::vector<PermissionRow*> m_rows;
};

}  // namespace zelmo
