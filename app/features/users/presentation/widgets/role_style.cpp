/*
 * Gives each account role the colour and the sentence that present it. Both functions are plain
 * switches that share no state, so a new role needs a case in each. Neither switch has a default
 * label, which lets a compiler that checks enum switches warn about a role left out.
 */
#include "features/users/presentation/widgets/role_style.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"

namespace zelmo {

QColor RoleStyle::color(AppRole role) {
    switch (role) {
    case AppRole::superAdmin:
        return AppColors::special();
    case AppRole::admin:
        return AppColors::brand();
    case AppRole::agent:
        return ThemeColors::of(Tone::Calm);
    case AppRole::member:
        return AppColors::success();
    }
    // Reached only by a value without a case above, such as a number cast to the enum.
    return AppColors::muted();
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
    // A value without a case gets a null string, so the caller has no text to show.
    return {};
}

}  // namespace zelmo
