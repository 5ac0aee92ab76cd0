#include "shell/router/route_guard.h"

#include "core/router/route_path.h"
#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/permissions/application/permission_providers.h"

#include "base/clock.h"
#include "routing/location.h"
#include "routing/query_builder.h"
#include "routing/route_state.h"
#include "state/provider_container.h"

#include <stdexcept>

namespace zelmo {
namespace {

const QString kSplash = QStringLiteral("/splash");
const QString kLogin = QStringLiteral("/login");
const QString kPayrollGate = QStringLiteral("/payroll/gate");

bool isSessionPage(const QString& path) {
    return path == kSplash || path == kLogin;
}

// The in-app location that a sign-in should return to. The query parsing has already decoded the
// value once, and it is not decoded again: a second decoding would let "%252F..." smuggle in text
// that was never written as a path. Anything but a path of this application (one leading "/", no
// "//host", no scheme) and anything that does not parse is dropped, so the caller goes home.
std::optional<QString> returnLocation(const routing::Location& location) {
    const std::optional<QString> from = location.queryParameter(QStringLiteral("from"));
    if (!from || !from->startsWith(QLatin1Char('/')) || from->startsWith(QStringLiteral("//"))) {
        return std::nullopt;
    }
    const routing::Location target = routing::Location::parse(*from);
    if (!target.isValid() || isSessionPage(routePath(target.path()))) {
        return std::nullopt;
    }
    return *from;
}

}  // namespace

QString RouteGuard::homeFor(AppRole role) {
    return role == AppRole::member ? QStringLiteral("/member/dashboard") : QStringLiteral("/");
}

std::optional<QString> RouteGuard::redirect(const routing::RouteState& state) const {
    const routing::Location& location = state.location();
    const QString path = routePath(location.path());
    const SessionState session = m_container->read(sessionControllerProvider);
    if (session.isRestoring()) {
        if (isSessionPage(path)) {
            return std::nullopt;
        }
        return routing::QueryBuilder(kSplash).add(QStringLiteral("from"), location.text()).location();
    }
    if (const std::optional<Profile> profile = session.profile()) {
        return redirectSignedIn(location, path, profile->role());
    }
    return path == kLogin ? std::nullopt : std::optional(kLogin);
}

std::optional<QString> RouteGuard::redirectSignedIn(const routing::Location& location, const QString& path,
                                                     AppRole role) const {
    const std::optional<RouteOverrides> overrides = m_container->read(permissionOverridesProvider);
    const auto allowed = [&](const QString& target) { return canAccess(target, role, overrides); };
    const auto home = [&] {
        const QString target = homeFor(role);
        if (!allowed(target)) {
            throw std::runtime_error("The home page of this role is closed to it; nowhere to send the user.");
        }
        return target;
    };

    if (isSessionPage(path)) {
        const std::optional<QString> target = returnLocation(location);
        if (target && allowed(routing::Location::parse(*target).path())) {
            return target;
        }
        return home();
    }
    if (!allowed(path)) {
        return home();
    }
    if (path.startsWith(QStringLiteral("/payroll")) && path != kPayrollGate && !payrollUnlocked()) {
        return kPayrollGate;
    }
    return std::nullopt;
}

bool RouteGuard::payrollUnlocked() const {
    return m_container->read(payrollUnlockProvider).isUnlocked(m_clock->now());
}

}  // namespace zelmo
