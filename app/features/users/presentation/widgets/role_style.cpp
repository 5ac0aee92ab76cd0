#include "features/users/presentation/widgets/role_style.h"

namespace zelmo {

QColor RoleStyle::color(AppRole role) {
    switch (role) {
    case AppRole::superAdmin:
        return QColor(0x6D28D9);
    case AppRole::admin:
        return QColor(0x0F6CBD);
    case AppRole::agent:
        return QColor(0x36A3D9);
    case AppRole::member:
        return QColor(0x15803D);
    }
    return QColor(0x5E6878);
}

QString RoleStyle::description(AppRole role) {
    switch (role) {
    case AppRole::superAdmin:
        return QStringLiteral("Full control: Telnyx settings, number purchases, users, and every call and message in the account.");
    case AppRole::admin:
        return QStringLiteral("Full operational capability -- all history, all recordings, live monitoring and exports -- but no "
                              "infrastructure control.");
    case AppRole::agent:
        return QStringLiteral("Calls and messages scoped to themselves. Cannot see other users' calls, monitor live calls, or "
                              "change any setting.");
    case AppRole::member:
        return QStringLiteral("Paid member account with a private lead workspace and access only to its own subscription, bills, "
                              "payments and profile.");
    }
    return {};
}

}  // namespace zelmo
