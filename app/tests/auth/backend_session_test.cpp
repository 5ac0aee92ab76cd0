/*
 * Runs the session controller against a real backend client to check sign-in, profile loading and
 * sign-out end to end. SetUp puts the client into a provider container and waits for the
 * signed-out state, so both tests start from the same point. From there they act through
 * controller() and check the outcome in state(), the profile provider and the client itself.
 */
#include "testing/await.h"
#include "supabase_testing/backend_test.h"
#include "testing/event_loop.h"

#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"
#include "shared/providers/supabase_client_provider.h"

#include "state/provider_container.h"

#include <QCoroTask>

using namespace zelmo;
using zelmo::testing::BackendTest;
using zelmo::testing::pumpUntil;

namespace {

// Turns an expected AppFailure into text, so awaiting the returned task ends normally. Other
// exception types still propagate and fail the test; on success `message` keeps its old value.
QCoro::Task<> recordFailure(QCoro::Task<> task, QString* message) {
    try {
        co_await std::move(task);
    } catch (const AppFailure& failure) {
        *message = failure.message();
    }
}

class SessionBackendTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on without a usable backend.
        if (HasFatalFailure()) {
            return;
        }
        client = newClient();
        // The container gets the bare pointer, so `client` must outlive it; it is declared first
        // and therefore destroyed last.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, client.get())});
        session = container->listen(sessionControllerProvider, [](const SessionState&) {});
        ASSERT_TRUE(pumpUntil([&] { return state().isSignedOut(); })) << "no stored session should end signed out";
    }
    // The subscription goes before the container it came from, and both go while the client still
    // exists.
    void TearDown() override {
        session = {};
        container.reset();
    }

    SessionController& controller() { return container->notifier(sessionControllerProvider); }
    SessionState state() { return container->read(sessionControllerProvider); }

    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription session;
};

TEST_F(SessionBackendTest, SigningInAsEachRoleGivesThatRolesProfile) {
    for (const QString role : {"super_admin", "admin", "agent", "member"}) {
        SCOPED_TRACE(role.toStdString());
        const zelmo::testing::Account who = account(role);
        // Typed with spaces and capitals: the address is sent trimmed and lower-cased.
        zelmo::testing::await(controller().signIn(QStringLiteral("  ") + who.email.toUpper() + QStringLiteral(" "), who.password));
        // The end of signIn is not taken as proof of an active session, so the loop is pumped
        // until the state says so.
        ASSERT_TRUE(pumpUntil([&] { return state().isActive(); }));
        const std::optional<Profile> profile = container->read(currentProfileProvider);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->role().wire(), role);
        EXPECT_EQ(profile->email(), who.email);
        EXPECT_EQ(profile->id(), client->auth().currentUserId());
        // The last sign-out left the row offline; the session shows the presence it sets on adoption.
        EXPECT_EQ(profile->presence(), AgentPresence::available);

        // Each role signs out again, so the next pass starts signed out on the same client and
        // container.
        zelmo::testing::await(controller().signOut());
        EXPECT_TRUE(state().isSignedOut());
        EXPECT_FALSE(client->auth().currentSession());
    }
}

TEST_F(SessionBackendTest, AWrongPasswordIsRefusedWithTheSignInText) {
    QString message;
    zelmo::testing::await(recordFailure(controller().signIn(account("agent").email, QStringLiteral("not-the-password")), &message));
    EXPECT_EQ(message, "Incorrect email or password.");
    EXPECT_TRUE(state().isSignedOut());
    // The refusal reaches the caller as an exception only; the session state carries no text of
    // its own.
    EXPECT_EQ(state().message(), std::nullopt);
}

}  // namespace
