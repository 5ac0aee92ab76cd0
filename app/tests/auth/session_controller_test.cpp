#include "testing/await.h"
#include "fake_auth_repository.h"

#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"

#include "state/provider_container.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace zelmo;
using supabase::AuthChangeEvent;
using zelmo::test::FakeAuthRepository;
using zelmo::test::profileOf;

namespace {

const QString kUser = QStringLiteral("user-1");

// What a state looked like, in one comparable word.
QString describe(const SessionState& state) {
    if (state.isRestoring()) {
        return QStringLiteral("restoring");
    }
    if (const auto profile = state.profile()) {
        return QStringLiteral("active:") + profile->presence().wire();
    }
    return QStringLiteral("signedOut:") + state.message().value_or(QStringLiteral("-"));
}

// Runs `task` in the background and records the message of its AppFailure.
QCoro::Task<> recordFailure(QCoro::Task<> task, QString* message) {
    try {
        co_await std::move(task);
    } catch (const AppFailure& failure) {
        *message = failure.message();
    }
}

class SessionControllerTest : public ::testing::Test {
protected:
    SessionControllerTest()
        : fake(std::make_shared<FakeAuthRepository>(clock)),
          container({state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(fake))}) {
        subscription = container.listen(
            sessionControllerProvider, [this](const SessionState& state) { history.append(describe(state)); }, true);
    }

    SessionController& controller() { return container.notifier(sessionControllerProvider); }
    SessionState state() { return container.read(sessionControllerProvider); }

    // Auth events are delivered from the event loop.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    void signInActive() {
        fake->profiles[kUser] = profileOf(kUser);
        fake->userId = kUser;
        fake->publish(AuthChangeEvent::InitialSession, kUser);
        settle();
        ASSERT_TRUE(state().isActive());
        history.clear();
        fake->presenceWrites.clear();
    }

    template <class T>
    static T run(QCoro::Task<T> task) {
        return zelmo::testing::await(std::move(task));
    }

    ManualClock clock;
    std::shared_ptr<FakeAuthRepository> fake;
    state::ProviderContainer container;
    state::ProviderSubscription subscription;
    QStringList history;
};

TEST_F(SessionControllerTest, RestoresAStoredSessionOrEndsSignedOut) {
    fake->publish(AuthChangeEvent::InitialSession);
    settle();
    EXPECT_EQ(history, QStringList({"restoring", "signedOut:-"}));

    fake->profiles[kUser] = profileOf(kUser);
    fake->publish(AuthChangeEvent::SignedIn, kUser);
    settle();
    EXPECT_EQ(history.last(), "active:available");
    EXPECT_EQ(fake->presenceWrites, QStringList({"available"}));
    EXPECT_EQ(fake->watchesOpened, 1);
}

// The row still holds the last session's presence and the profile channel never reports the
// adoption's write (it may not have joined yet): the session shows what it set, never the stale row.
TEST_F(SessionControllerTest, AdoptionShowsThePresenceItSetsWithoutTheRowChange) {
    fake->profiles[kUser] = profileOf(kUser);
    fake->presenceDelay = 100ms;
    fake->publish(AuthChangeEvent::SignedIn, kUser);
    settle();
    EXPECT_EQ(history.last(), "active:available");
    clock.advance(100ms);
    settle();
    EXPECT_EQ(describe(state()), "active:available");
    EXPECT_FALSE(history.contains("active:offline"));

    // When that write fails, the row's presence is the true one.
    fake->failPresence = true;
    fake->publish(AuthChangeEvent::SignedIn, kUser);
    settle();
    EXPECT_EQ(describe(state()), "active:available");
    clock.advance(100ms);
    settle();
    EXPECT_EQ(describe(state()), "active:offline");
}

TEST_F(SessionControllerTest, ProfileProblemsOnAdoptionForceASignOutWithTheirText) {
    struct Case {
        const char* name;
        std::optional<std::optional<Profile>> row;  // none: the load fails
        QString message;
    };
    const Case cases[] = {
        {"missing", std::optional<Profile>(), "Your account is no longer available."},
        {"deactivated", profileOf(kUser, false), "This account has been deactivated. Contact a super admin."},
        {"unreadable", std::nullopt, "Could not load your profile. Sign in again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->profiles.clear();
        if (c.row) {
            fake->profiles[kUser] = *c.row;
        }
        fake->signOuts = 0;
        history.clear();
        fake->publish(AuthChangeEvent::SignedIn, kUser);
        settle();  // includes the signed-out event that the auth sign-out emits
        EXPECT_EQ(history, QStringList({"restoring", "signedOut:" + c.message}));
        EXPECT_EQ(fake->signOuts, 1);
        EXPECT_TRUE(fake->presenceWrites.isEmpty());
    }
}

TEST_F(SessionControllerTest, SignOutDropsAProfileLoadStillRunning) {
    fake->profiles[kUser] = profileOf(kUser);
    fake->loadDelay = 100ms;
    fake->publish(AuthChangeEvent::InitialSession, kUser);
    settle();
    ASSERT_TRUE(state().isRestoring());

    run(controller().signOut());
    clock.advance(100ms);
    settle();

    EXPECT_EQ(describe(state()), "signedOut:-");
    EXPECT_EQ(fake->presenceWrites, QStringList({"offline"}));
    EXPECT_EQ(fake->watchesOpened, 0);
}

// Sign-out ends the session on screen at once and finishes its backend calls after; a sign-in made
// meanwhile stays signed in.
TEST_F(SessionControllerTest, ASignInDuringTheSignOutsBackendCallsStays) {
    signInActive();
    fake->presenceDelay = 30s;
    QCoro::Task<> signingOut = controller().signOut();
    settle();
    EXPECT_EQ(describe(state()), "signedOut:-");

    fake->presenceDelay = 0s;
    fake->userId = kUser;
    fake->publish(AuthChangeEvent::SignedIn, kUser);
    settle();
    ASSERT_TRUE(state().isActive());

    clock.advance(30s);
    settle();
    EXPECT_TRUE(state().isActive());
    EXPECT_EQ(fake->signOuts, 0);
    EXPECT_EQ(fake->userId, kUser);
}

TEST_F(SessionControllerTest, ProfileRowChangesReloadTheProfile) {
    signInActive();

    fake->profiles[kUser] = profileOf(kUser, true, "away");
    fake->profileRowChanged();
    settle();
    EXPECT_EQ(describe(state()), "active:away");

    // A reload that completes after sign-out changes nothing.
    fake->loadDelay = 100ms;
    fake->profileRowChanged();
    run(controller().signOut());
    clock.advance(100ms);
    EXPECT_EQ(describe(state()), "signedOut:-");

    // Deactivated by a super admin while signed in.
    fake->loadDelay = 0ms;
    signInActive();
    fake->profiles[kUser] = profileOf(kUser, false);
    fake->profileRowChanged();
    settle();
    EXPECT_EQ(describe(state()), "signedOut:This account has been deactivated.");
}

// A user update (a password change) reloads the profile on screen and keeps the presence the user
// chose, mid-call busy included: nothing marks them available for calls they did not ask for.
TEST_F(SessionControllerTest, UserUpdatesReloadTheProfileAndKeepThePresenceAndTokenRefreshesAreIgnored) {
    signInActive();

    fake->publish(AuthChangeEvent::TokenRefreshed, kUser);
    settle();
    EXPECT_TRUE(history.isEmpty());

    run(controller().setPresence(AgentPresence::away));
    history.clear();
    fake->presenceWrites.clear();
    fake->profiles[kUser] = profileOf(kUser, true, "away", "Ada Renamed");
    fake->publish(AuthChangeEvent::UserUpdated, kUser);
    settle();
    EXPECT_EQ(history, QStringList({"active:away"}));
    EXPECT_EQ(state().profile()->fullName(), "Ada Renamed");
    EXPECT_TRUE(fake->presenceWrites.isEmpty());
    EXPECT_EQ(fake->watchesOpened, 1);  // the open profile channel is kept
}

TEST_F(SessionControllerTest, FailedPresenceWriteRestoresOnlyThePresence) {
    signInActive();
    run(controller().setPresence(AgentPresence::away));
    ASSERT_EQ(describe(state()), "active:away");

    // While the write runs, the profile screen applies a renamed profile.
    fake->failPresence = true;
    fake->presenceDelay = 100ms;
    QString failure;
    auto write = recordFailure(controller().setPresence(AgentPresence::busy), &failure);
    EXPECT_EQ(describe(state()), "active:busy");
    controller().applyProfile(profileOf(kUser, true, "busy", "Ada Renamed"));
    clock.advance(100ms);
    settle();

    EXPECT_EQ(failure, "That record no longer exists.");
    ASSERT_TRUE(state().profile());
    EXPECT_EQ(state().profile()->presence(), AgentPresence::away);
    EXPECT_EQ(state().profile()->fullName(), "Ada Renamed");
}

TEST_F(SessionControllerTest, PresenceOutsideAnActiveSessionChangesNothing) {
    fake->publish(AuthChangeEvent::InitialSession);
    settle();
    run(controller().setPresence(AgentPresence::away));
    EXPECT_TRUE(fake->presenceWrites.isEmpty());

    // A failing write that completes after sign-out does not bring the session back.
    signInActive();
    fake->failPresence = true;
    fake->presenceDelay = 100ms;
    QString failure;
    auto write = recordFailure(controller().setPresence(AgentPresence::away), &failure);
    fake->presenceDelay = 0ms;
    run(controller().signOut());
    clock.advance(100ms);
    EXPECT_EQ(describe(state()), "signedOut:-");
    EXPECT_FALSE(failure.isEmpty());
}

TEST_F(SessionControllerTest, WrongPasswordEndsSignedOutWithoutMessage) {
    fake->publish(AuthChangeEvent::InitialSession);
    settle();
    history.clear();

    QString message;
    run(recordFailure(controller().signIn(QStringLiteral("ada@zelmo.local"), QStringLiteral("wrong")), &message));
    EXPECT_EQ(message, "Incorrect email or password.");
    EXPECT_EQ(history, QStringList({"restoring", "signedOut:-"}));
}

}  // namespace
