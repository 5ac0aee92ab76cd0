#pragma once

#include "../auth/fake_auth_repository.h"
#include "../widgets/widget_fixture.h"

#include "features/auth/domain/profile.h"
#include "features/permissions/domain/route_access.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"

#include "routing/router.h"
#include "routing/router_view.h"
#include "state/provider_container.h"
#include "state/stream_sink.h"

#include <memory>
#include <optional>

namespace zelmo {
class AppShell;
class AuthBusyOverlay;
}

namespace zelmo::test {

// A profile of `role` for the signed-in user, with an extension when one is given.
Profile profileFor(AppRole role, const QString& extension = QString());

// A softphone line whose call the test raises and drops.
class ShellLine : public SoftphoneLine {
public:
    void setHasCall(bool hasCall);
};

// The signed-in area as the application shows it: a router whose shell route wraps placeholder pages
// of every navigation address in an AppShell, inside the busy overlay, in a shown window. The session
// runs on a fake backend; badges, overrides, the softphone line and the UI clock are the test's.
class ShellFixture : public WidgetFixture {
protected:
    ShellFixture();
    ~ShellFixture() override;

    // Builds the container, router and view, signs `role` in (unless none) and lays the window out
    // at `width`.
    void start(std::optional<AppRole> role, int width = 1280, std::optional<RouteOverrides> overrides = std::nullopt);
    // Takes down the window's content, the router and the container, in that order.
    void stop();

    AppShell* shell() const;
    void go(const QString& location);
    QString location() const;
    void setBookingCount(int count);
    void setUnreadCount(int count);
    // Advances the UI clock past any transition and lets the widgets settle.
    void finishAnimations();

    std::shared_ptr<FakeAuthRepository> auth;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;
    routing::RouterView* view = nullptr;
    AuthBusyOverlay* overlay = nullptr;
    std::shared_ptr<ShellLine> line;
    std::optional<state::StreamSink<int>> bookings;
    std::optional<state::StreamSink<int>> unread;
    int closeRequests = 0;
};

}  // namespace zelmo::test
