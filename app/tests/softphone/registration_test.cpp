/*
 * Tests how the softphone controller gets a token, registers, renews and reacts to failures, with
 * time on a manual clock. A test starts the controller, provokes a change and judges by status,
 * error text and the number of mintToken calls. That count tells a reconnect on a new token from a
 * registration left alone. Tests that loop build a new container per round while the repository
 * lives on, so they compare against a count taken in the same round.
 */
#include "softphone_fixture.h"

#include "testing/await.h"

namespace zelmo::testing {
namespace {

using namespace std::chrono_literals;

class Registration : public SoftphoneFixture {};

TEST_F(Registration, ConnectMintsATokenAndBecomesReady) {
    start();
    EXPECT_EQ(state().status(), SoftphoneStatus::idle);
    // The closed gate keeps the first connect unfinished while the second is made, and holds the
    // connecting state long enough to be seen. A single mint at the end shows that both shared one
    // attempt.
    repository->gates[QStringLiteral("mintToken")].close();
    auto first = controller().connect();
    auto second = controller().connect();  // joins the first
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::connecting; }));
    repository->gates[QStringLiteral("mintToken")].open();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 1);
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::registered; }));
    EXPECT_EQ(state().status().label(), QStringLiteral("Ready"));
    EXPECT_EQ(state().callerIdNumber(), kAgentNumber);
    EXPECT_TRUE(state().canReceiveInbound());
    // The manual clock has not moved since the mint, so now() is still the mint time and the
    // expiry lies exactly 86400 s after it.
    EXPECT_EQ(state().tokenExpiresAt(), clock.now().toLocalTime().addSecs(86400));
    // The microphone was probed (and let go) before the token was asked for.
    EXPECT_EQ(webRtcPlugin.countOf(QStringLiteral("getUserMedia")), 1);
    EXPECT_EQ(webRtcPlugin.countOf(QStringLiteral("mediaStreamDispose")), 1);
}

TEST_F(Registration, FailuresBeforeTheSocketShowWhy) {
    // Without a credential id the attempt has to end before the repository is asked, hence zero
    // mints below.
    Profile::Fields noCredential;
    noCredential.id = QStringLiteral("u-1");
    start(Profile(noCredential));
    await(controller().connect());
    EXPECT_EQ(state().status(), SoftphoneStatus::failed);
    EXPECT_EQ(state().errorMessage(),
              QStringLiteral("No softphone credential has been provisioned for you. Ask a super admin to provision one."));
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 0);
}

TEST_F(Registration, MicrophoneAndMintingFailures) {
    start();
    webRtcPlugin.failingMethod = QStringLiteral("getUserMedia");
    await(controller().connect());
    EXPECT_EQ(state().status(), SoftphoneStatus::micDenied);
    EXPECT_EQ(state().errorMessage(), QStringLiteral("No microphone was found. Plug in a headset and try again."));

    // With the microphone working again the second connect reaches the mint, so the error shown
    // now comes from there. It also proves that micDenied does not block a later attempt.
    webRtcPlugin.failingMethod.clear();
    repository->failures[QStringLiteral("mintToken")] = 1;
    await(controller().connect());
    EXPECT_EQ(state().status(), SoftphoneStatus::failed);
    EXPECT_EQ(state().errorMessage(), QStringLiteral("mintToken failed"));
}

TEST_F(Registration, TokenRefreshFollowsTheLifetime) {
    const struct {
        qint64 lifetime;
        // The delays fit a refresh 120 s before expiry: 600 - 120 = 480 s and 121 - 120 = 1 s. At
        // 120 and 5 nothing is left after that margin, and 30 s is expected instead.
        std::chrono::milliseconds refreshAfter;
    } cases[] = {{600, 480s}, {121, 1s}, {120, 30s}, {5, 30s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime);
        repository->credentials.expiresIn = c.lifetime;
        start();
        connectReady();
        const int mints = repository->countOf(QStringLiteral("mintToken"));
        // Stopping 1 ms short pins the exact moment: for a lifetime of 600 there is no mint at
        // 479.999 s and one at 480 s.
        advance(c.refreshAfter - 1ms);
        EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints);
        advance(1ms);
        EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints + 1);
        // A new client registers on the new token.
        EXPECT_TRUE(waitFor([&] { return server.loginCount() >= 2 && state().status() == SoftphoneStatus::registered; }));
        // The old controller has to go before the next start(), or its timers could add mints to
        // the next round's count.
        container.reset();
        drainEvents();
    }
}

TEST_F(Registration, SocketErrorsRetryUnlessTheCredentialWasRejected) {
    start();
    connectReady();
    const int mints = repository->countOf(QStringLiteral("mintToken"));
    // The far end's bye for a call already ended here is no reason to drop the registration.
    server.sendRequest(QStringLiteral("telnyx_rtc.bye"), Json{{"callID", "already-gone"}, {"causeCode", 17}});
    settle();
    // Five seconds is also the wait after which the real error below has led to a reconnect, so a
    // wrongly scheduled retry would show up here.
    advance(5s);
    EXPECT_EQ(state().status(), SoftphoneStatus::registered);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints);

    server.send(errorFrame(-32603, QStringLiteral("Internal error")));
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::failed; }));
    EXPECT_EQ(state().errorMessage(), QStringLiteral("Lost connection to the telephony gateway. Reconnecting."));
    // The retry waits on the manual clock, so the failed state holds until time is moved. One more
    // mint shows that it asks for a new token instead of reusing the old one.
    advance(5s);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints + 1);
    EXPECT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::registered; }));
}

TEST_F(Registration, ARejectedCredentialIsNotRetried) {
    start();
    // SetUp() told the server to accept the token the repository held then. Changing it afterwards
    // lets the mint succeed with a token the server was not given, so the refusal comes at login.
    repository->credentials.token = QStringLiteral("not-minted");
    await(controller().connect());
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::failed; }));
    EXPECT_EQ(state().errorMessage(),
              QStringLiteral("The softphone credential was rejected. Ask a super admin to re-provision it."));
    advance(10s);
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 1);
}

TEST_F(Registration, NumberOrCredentialChangesReconnectAndSignOutTearsDown) {
    start();
    connectReady();
    Profile::Fields renamed;
    renamed.id = agent().id();
    renamed.fullName = QStringLiteral("Renamed");
    // Credential and number are copied unchanged, so the mint count staying at 1 shows that a new
    // name alone leaves the registration as it is.
    renamed.telnyxCredentialId = agent().telnyxCredentialId();
    renamed.assignedNumberId = agent().assignedNumberId();
    renamed.phoneNumber = agent().phoneNumber();
    session().applyProfile(Profile(renamed));
    settle();
    EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), 1);

    Profile::Fields noNumber = renamed;
    noNumber.assignedNumberId.reset();
    noNumber.phoneNumber.reset();
    // Holding the reconnect's mint lets the test see that the old number is gone before the new
    // registration completes.
    repository->gates[QStringLiteral("mintToken")].close();
    session().applyProfile(Profile(noNumber));
    settle();
    EXPECT_FALSE(state().callerIdNumber());
    EXPECT_FALSE(state().canReceiveInbound());
    repository->gates[QStringLiteral("mintToken")].open();
    EXPECT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("mintToken")) == 2; }));
    EXPECT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::registered; }));

    session().end();
    settle();
    // Equality with a default state also rules out a leftover caller number, expiry or error text.
    EXPECT_EQ(state(), SoftphoneState());
    EXPECT_TRUE(waitFor([&] { return server.connectionCount() == 0 || state().status() == SoftphoneStatus::idle; }));
}

TEST_F(Registration, OnlyTheServersLoginRefusalCodesCountAsARefusedCredential) {
    // The last two messages mention auth and credential but carry other codes, so a client that
    // judged by the text would fail those rows.
    const struct {
        qint64 code;
        QString message;
        bool refused;
    } cases[] = {
        {-32000, QStringLiteral("Authentication required"), true},
        {-32001, QStringLiteral("Login denied"), true},
        {-32603, QStringLiteral("Internal error: auth backend unavailable"), false},
        {-32602, QStringLiteral("Invalid params: credential"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        start();
        connectReady();
        const int mints = repository->countOf(QStringLiteral("mintToken"));
        server.send(errorFrame(c.code, c.message));
        if (c.refused) {
            // A proven token refused later ran out: a fresh one is asked for at once, nothing is shown.
            EXPECT_TRUE(waitFor([&] { return repository->countOf(QStringLiteral("mintToken")) == mints + 1; }));
            EXPECT_NE(state().status(), SoftphoneStatus::failed);
        } else {
            EXPECT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::failed; }));
            // The clock is not advanced here, so the retry is still pending and the count must not
            // have moved.
            EXPECT_EQ(repository->countOf(QStringLiteral("mintToken")), mints);
            EXPECT_EQ(state().errorMessage(), QStringLiteral("Lost connection to the telephony gateway. Reconnecting."));
        }
        container.reset();
        drainEvents();
    }
}

}  // namespace
}  // namespace zelmo::testing
