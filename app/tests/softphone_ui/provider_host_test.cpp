/*
 * Checks how the provider host and the phone controls line work with the softphone controller. The
 * host has to connect once per sign-in and keep the controller alive, while the line mirrors the
 * controller's state and passes its dial and connect requests on to it. The fake's counters and
 * recorded dials are the evidence.
 */
#include "softphone_ui_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "features/softphone/presentation/softphone_provider_host.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;

class ProviderHostTest : public SoftphoneUiFixture {};

TEST_F(ProviderHostTest, ConnectsOnceAfterEachSignInButNotOnSessionUpdates) {
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new SoftphoneProviderHost(*container, new QLabel(QStringLiteral("Login"))));
    settle();
    EXPECT_TRUE(container->contains(softphoneControllerProvider)) << "the host keeps the controller alive";
    EXPECT_EQ(softphone->connects, 0);

    signIn();
    EXPECT_EQ(softphone->connects, 1);

    // Changes the session without a new sign-in, so a host that reacted to every session update
    // would raise the count to 2 here.
    container->notifier(sessionControllerProvider).setPresence(AgentPresence::away);
    advance(std::chrono::milliseconds(0));
    EXPECT_EQ(softphone->connects, 1);

    signOut();
    EXPECT_EQ(softphone->connects, 1);
    // Signing out left the count at 1, so the second connect comes from this new sign-in alone.
    signIn();
    EXPECT_EQ(softphone->connects, 2);
}

TEST_F(ProviderHostTest, PhoneControlsLineFollowsTheControllerAndDialsThroughIt) {
    using Status = SoftphoneLineState::Status;
    const std::vector<std::pair<SoftphoneStatus, Status>> statuses{
        {SoftphoneStatus::idle, Status::idle},
        {SoftphoneStatus::micDenied, Status::micDenied},
        {SoftphoneStatus::registered, Status::registered},
        {SoftphoneStatus::reconnecting, Status::reconnecting},
        {SoftphoneStatus::failed, Status::failed},
    };
    for (const auto& [status, expected] : statuses) {
        // The message is set for every status, not just failed, to show that the line passes it on
        // unchanged.
        setState({.status = status, .errorMessage = QStringLiteral("why")});
        const SoftphoneLineState line = container->read(softphoneLineProvider);
        EXPECT_EQ(line.status, expected);
        EXPECT_EQ(line.errorMessage, QStringLiteral("why"));
    }

    setState({.status = SoftphoneStatus::registered, .call = call(ringlane::CallState::ringing)});
    EXPECT_TRUE(container->read(softphoneLineProvider).hasCall);
    setState({.status = SoftphoneStatus::registered, .call = call(ringlane::CallState::done)});
    EXPECT_FALSE(container->read(softphoneLineProvider).hasCall) << "a finished call awaiting wrap-up is no call";

    container->notifier(softphoneLineProvider).dial(QStringLiteral("+12125550101"));
    container->notifier(softphoneLineProvider).connect();
    settle();
    ASSERT_EQ(softphone->dialled.size(), 1u);
    EXPECT_EQ(softphone->dialled.front().first, QStringLiteral("+12125550101"));
    // The line supplies no caller number of its own, so the controller receives an empty optional.
    EXPECT_EQ(softphone->dialled.front().second, std::nullopt);
    // No host is created in this test, so the single connect is the one requested through the
    // line.
    EXPECT_EQ(softphone->connects, 1);
}

}  // namespace
