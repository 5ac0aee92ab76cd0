// A change of a screen's access goes on when the user leaves the permissions page while it runs.

#include "screen_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "features/permissions/presentation/widgets/permission_group.h"
#include "features/permissions/presentation/widgets/permission_row.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace zelmo;
using supabase::HttpRequest;
using supabase::HttpResponse;
using supabase::test::jsonReply;

namespace {

// The backend function that stores one permission change. Used both to script its refusal and to
// find the request that was sent.
const QString kSetPermission = QStringLiteral("/rpc/set_route_permission");

class PermissionChangeTest : public test::ScreenFixture {
protected:
    PermissionChangeTest() {
        // A refusal applies to the permission call alone, so the page can still load while refuse
        // is set.
        transport->handler = [this](const HttpRequest& request) -> HttpResponse {
            if (request.url.path().endsWith(kSetPermission) && refuse) {
                return jsonReply(500, Json{{"message", "boom"}, {"code", "XX000"}});
            }
            return jsonReply(200, Json::array());
        };
        // Returns no stored overrides and counts its runs, so a rise in loads means that the
        // access was read again.
        startContainer({state::overrideWith(featurePermissionsProvider, [this](state::Ref&) -> QCoro::Task<RouteOverrides> {
            ++loads;
            co_return RouteOverrides{};
        })});
        startRouter({QStringLiteral("/")}, QStringLiteral("/"));
        signIn(AppRole::superAdmin);
    }

    // Finds the agent's switch in the row for a path. It returns null until the page has built
    // that row, which makes it usable as a wait condition. The pointer is not to be used after the
    // screen closes.
    static QCheckBox* agentSwitch(const PermissionsScreen& screen, const QString& path) {
        for (PermissionGroup* group : screen.groups()) {
            for (PermissionRow* row : group->rows()) {
                if (row->entry().path == path) {
                    return row->switchFor(AppRole::agent);
                }
            }
        }
        return nullptr;
    }

    bool refuse = false;
    int loads = 0;
};

// The stored access is read again (the sidebar and the route guard follow it), or the window says the
// change failed.
TEST_F(PermissionChangeTest, AChangeOutlivesItsPageRereadingTheAccessOrTellingTheWindowItFailed) {
    // The sidebar still follows the stored access.
    const state::ProviderSubscription followed = container->listen(featurePermissionsProvider, [](const auto&) {});
    // The accepted change runs first because it expects no toast on the window, and the refused
    // one leaves a toast behind.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "stored");
        refuse = refused;
        auto* screen = open<PermissionsScreen>(1280);
        ASSERT_TRUE(waitFor([&] { return agentSwitch(*screen, QStringLiteral("/reports")) != nullptr; }));
        QCheckBox* box = agentSwitch(*screen, QStringLiteral("/reports"));
        ASSERT_TRUE(box->isEnabled());
        // Taken after the page has loaded, so the reads made by opening it do not count as the
        // reread.
        const int loadsBefore = loads;
        holdRequests();
        box->click();
        ASSERT_TRUE(waitFor([&] { return !sent(kSetPermission).empty(); }));

        // The request is already on its way, and its reply is let go after the page has closed, so
        // neither outcome can depend on the page.
        closeScreen();
        releaseRequests();

        if (refused) {
            ASSERT_TRUE(waitFor([this] { return host->current() != nullptr; }));
            // The user gets a general sentence and not the server's own "boom".
            EXPECT_EQ(host->current()->message(), QStringLiteral("The server rejected that request. Review the form and try again."));
        } else {
            // The subscription held since the start of the test keeps the provider in use after
            // the page is gone, so its reread can be seen in the count.
            EXPECT_TRUE(waitFor([&] { return loads > loadsBefore; }));
            EXPECT_EQ(host->current(), nullptr);
        }
        // Without this the second pass would find the first pass's request, and its wait would end
        // before the new one was sent.
        transport->requests.clear();
    }
}

}  // namespace
