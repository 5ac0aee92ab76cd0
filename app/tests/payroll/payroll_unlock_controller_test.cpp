/*
 * Tests how long a payroll unlock lives: from the verify reply that grants it to its expiry, a
 * manual lock or the end of the session that asked. The real unlock controller and repository run
 * in a provider container, while the clock, the session and the backend are replaced by ones the
 * test moves by hand. Time passes only through `clock.advance`, so expiries can be checked to the
 * millisecond, and the number of pending timers shows whether an expiry is still armed. The last
 * test also delays the backend's answer on that same clock, to change the session while a passcode
 * check is under way.
 */
#include "payroll_test_client.h"

#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "shared/providers/ui_clock_provider.h"

#include "base/manual_clock.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

using namespace zelmo;
using namespace std::chrono_literals;
using zelmo::testing::await;

namespace {

// Stands in for the session controller: it starts signed in and lets a test publish any session
// state through `set`, without a sign-in request.
class HandSetSession : public SessionController {
public:
    SessionState build(state::Ref&) override { return SessionState::active(profile(QStringLiteral("Ana"))); }
    void set(SessionState next) { setState(std::move(next)); }

    // The id tells users apart, the name does not: two profiles with the default id are one user
    // whose profile was reloaded, while "user-2" is somebody else.
    static Profile profile(const QString& name, const char* id = "user-1") {
        return Profile::fromMap({{"id", id}, {"full_name", name.toStdString()}, {"email", "ana@zelmo.local"}, {"role", "super_admin"}});
    }
};

class PayrollUnlockControllerTest : public ::testing::Test {
protected:
    // The overrides point at `clock` and `backend.client`, so both must be declared before
    // `container`: members are built in that order and destroyed in reverse, which lets the
    // container go first.
    PayrollUnlockControllerTest()
        : container({
              state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
              state::overrideWith(sessionControllerProvider, [] { return std::make_shared<HandSetSession>(); }),
              state::overrideWithValue(payrollSecurityRepositoryProvider, std::make_shared<PayrollSecurityRepository>(backend.client)),
          }) {
        clock.setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
        container.read(payrollUnlockProvider);
    }

    // Unlocks with a verify reply that expires `in` from now.
    void unlockFor(std::chrono::seconds in) {
        // The expiry is counted from the manual clock, not the system's. With the clock at 10:00,
        // `unlockFor(5min)` makes the backend answer 10:05, and a negative span gives an expiry
        // already past.
        backend.reply = Json{{"token", "t-1"}, {"expires_at", clock.now().addSecs(in.count()).toString(Qt::ISODateWithMs).toStdString()}};
        await(controller().unlock(QStringLiteral("Secret12")));
    }
    PayrollUnlockController& controller() { return container.notifier(payrollUnlockProvider); }
    PayrollUnlockState unlock() { return container.read(payrollUnlockProvider); }
    bool unlocked() { return unlock().isUnlocked(clock.now()); }
    // The cast holds because the constructor overrides this provider with a HandSetSession.
    void setSession(SessionState next) { static_cast<HandSetSession&>(container.notifier(sessionControllerProvider)).set(std::move(next)); }

    ManualClock clock;
    test::PayrollTestClient backend;
    state::ProviderContainer container;
};

TEST_F(PayrollUnlockControllerTest, AnUnlockLastsUntilTheBackendsExpiry) {
    EXPECT_FALSE(unlocked());
    EXPECT_EQ(unlock().remaining(clock.now()), 0ms);
    unlockFor(5min);
    EXPECT_TRUE(unlocked());
    EXPECT_EQ(unlock().remaining(clock.now()), 5min);
    EXPECT_EQ(unlock().unlockedAt(), clock.now());
    // The boundary is exclusive: one millisecond before the expiry payroll is still open, and at
    // the expiry itself it is locked.
    clock.advance(5min - 1ms);
    EXPECT_TRUE(unlocked());
    clock.advance(1ms);
    // Expiry resets the whole state, token included, instead of leaving an old token that merely
    // reads as locked.
    EXPECT_EQ(unlock(), PayrollUnlockState());
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A new unlock re-arms from its own expiry; locking cancels it.
    unlockFor(2min);
    unlockFor(10min);
    // Two unlocks leave one timer, so the second replaced the first. A leftover timer would lock
    // payroll after 2 minutes although the newer unlock runs for 10.
    EXPECT_EQ(clock.pendingTimers(), 1);
    controller().lock();
    EXPECT_FALSE(unlocked());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PayrollUnlockControllerTest, AnExpiryAlreadyPastArmsNoTimerAndReadsLocked) {
    unlockFor(-1s);
    // The token is stored even so; whether payroll is open is decided by comparing the expiry with
    // the time, not by the presence of a token.
    EXPECT_EQ(unlock().unlockSessionToken(), QStringLiteral("t-1"));
    EXPECT_FALSE(unlocked());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PayrollUnlockControllerTest, AFailedVerifyLeavesTheStateAsItWas) {
    unlockFor(5min);
    const PayrollUnlockState before = unlock();
    backend.status = 401;
    backend.reply = Json{{"error", "That passcode is not correct."}};
    EXPECT_THROW(await(controller().unlock(QStringLiteral("Wrong123"))), AppFailure);
    EXPECT_EQ(unlock(), before);
    // The timer of the first unlock is still armed, so the refused attempt neither ends nor
    // extends it.
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(PayrollUnlockControllerTest, LeavingTheActiveSessionLocksButAProfileReloadDoesNot) {
    unlockFor(5min);
    // Same user id with a new name, which counts as a reload of the profile and not as a change of
    // session.
    setSession(SessionState::active(HandSetSession::profile(QStringLiteral("Ana Reyes"))));
    EXPECT_TRUE(unlocked());
    for (const SessionState& leaving : {SessionState::restoring(), SessionState::signedOut()}) {
        unlockFor(5min);
        setSession(SessionState::active(HandSetSession::profile(QStringLiteral("Ana"))));
        setSession(leaving);
        EXPECT_FALSE(unlocked());
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

// A passcode check still under way when its session ends unlocks nothing when it is answered: not
// for the next super admin, nor for the same user signing in again. The session that asked keeps it.
TEST_F(PayrollUnlockControllerTest, AnUnlockBelongsToTheSessionThatAskedForIt) {
    // With a clock and a latency the fake transport holds its answer until the clock has moved on
    // by a second, which leaves a gap to change the session in.
    backend.transport->clock = &clock;
    backend.transport->latency = 1s;
    // The expiry is fixed once for the whole table. Each of the five cases advances the clock by
    // one second, so the last answer still has 295 of its 300 seconds left and a locked result
    // cannot come from expiry.
    backend.reply = Json{{"token", "t-1"}, {"expires_at", clock.now().addSecs(300).toString(Qt::ISODateWithMs).toStdString()}};
    const struct {
        const char* name;
        std::vector<SessionState> meanwhile;
        bool unlocks;
    } cases[] = {
        {"signed out, another super admin in", {SessionState::signedOut(), SessionState::active(HandSetSession::profile("Ben", "user-2"))}, false},
        {"signed out and in again", {SessionState::signedOut(), SessionState::active(HandSetSession::profile("Ana"))}, false},
        {"restored", {SessionState::restoring(), SessionState::active(HandSetSession::profile("Ana"))}, false},
        {"another user straight away", {SessionState::active(HandSetSession::profile("Ben", "user-2"))}, false},
        {"profile reloaded", {SessionState::active(HandSetSession::profile("Ana Reyes"))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind, so that an unlock seen below was granted by
        // this case's request.
        controller().lock();
        setSession(SessionState::active(HandSetSession::profile("Ana")));
        backend.transport->requests.clear();
        QCoro::Task<> asking = controller().unlock(QStringLiteral("Secret12"));
        // The request must have left before the session changes; otherwise the case would test an
        // unlock asked for by the new session. The task is kept in `asking` and awaited once the
        // answer is released.
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !backend.transport->requests.empty(); }, 5000));
        for (const SessionState& next : c.meanwhile) {
            setSession(next);
        }
        clock.advance(1s);
        // An answer that comes too late is dropped quietly: the task finishes without throwing in
        // the refused cases too.
        await(std::move(asking));
        EXPECT_EQ(unlocked(), c.unlocks);
        // A dropped answer must not arm an expiry timer either.
        EXPECT_EQ(clock.pendingTimers(), c.unlocks ? 1 : 0);
    }
}

}  // namespace
