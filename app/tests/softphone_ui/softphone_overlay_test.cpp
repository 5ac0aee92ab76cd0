#include "softphone_ui_fixture.h"

#include "features/softphone/presentation/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/dock.h"


using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;
using ringlane::CallState;

class SoftphoneOverlayTest : public SoftphoneUiFixture {};

TEST_F(SoftphoneOverlayTest, BreakpointsDecideTheDockAndTheLayoutOfTheRingingCall) {
    for (const int width : {599, 600, 1099, 1100}) {
        SCOPED_TRACE(width);
        signIn();
        showOverlay(width);
        setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
        const bool wide = width >= 600;
        EXPECT_EQ(overlay->dock() != nullptr, wide);
        ASSERT_NE(overlay->incomingOverlay(), nullptr) << "the ringing call shows at every width";
        EXPECT_EQ(overlay->incomingOverlay()->isDesktopLayout(), wide);
        EXPECT_EQ(overlay->incomingOverlay()->geometry(), overlay->rect());
        EXPECT_EQ(overlay->incomingOverlay()->showsBlurredBackdrop(), wide);
        if (wide) {
            const QRect dock = overlay->dock()->findChild<QWidget*>(QStringLiteral("dockPanel"))->geometry().translated(
                overlay->dock()->pos());
            EXPECT_EQ(overlay->width() - dock.right() - 1, SoftphoneOverlay::kEdge);
            EXPECT_EQ(overlay->height() - dock.bottom() - 1, SoftphoneOverlay::kEdge);
            EXPECT_TRUE(overlay->dock()->isVisible());
        }
        delete window->layout();
        delete overlay;
        signOut();
    }
}

TEST_F(SoftphoneOverlayTest, SignedOutShowsThePageAlone) {
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    EXPECT_EQ(overlay->dock(), nullptr);
    EXPECT_EQ(overlay->incomingOverlay(), nullptr);
    signIn();
    EXPECT_NE(overlay->dock(), nullptr);
    EXPECT_NE(overlay->incomingOverlay(), nullptr);
}

TEST_F(SoftphoneOverlayTest, DialPadGivesWayToALiveCallAndReturnsAfterIt) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered});
    container->notifier(dialpadOpenProvider).set(true);
    settle();
    EXPECT_EQ(overlay->dock(), nullptr);
    ASSERT_NE(overlay->dialpad(), nullptr);

    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    EXPECT_EQ(overlay->dialpad(), nullptr);
    ASSERT_NE(overlay->dock(), nullptr);
    EXPECT_TRUE(container->read(dialpadOpenProvider)) << "the dial pad comes back once the call is over";

    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    EXPECT_EQ(overlay->dock(), nullptr);
    EXPECT_NE(overlay->dialpad(), nullptr);
}

TEST_F(SoftphoneOverlayTest, EachNewInviteStartsRingingAndWideningKeepsTheAction) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    IncomingCallOverlay* first = overlay->incomingOverlay();
    first->accept();
    settle();
    resizeWindow(599);
    ASSERT_EQ(overlay->incomingOverlay(), first);
    EXPECT_FALSE(first->isDesktopLayout());
    EXPECT_EQ(first->uiState(), IncomingCallUiState::accepting) << "switching layouts keeps the action running";

    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c2"), std::nullopt, std::nullopt)});
    ASSERT_NE(overlay->incomingOverlay(), nullptr);
    EXPECT_NE(overlay->incomingOverlay(), first);
    EXPECT_EQ(overlay->incomingOverlay()->uiState(), IncomingCallUiState::ringing);

    setState({.status = SoftphoneStatus::registered});
    EXPECT_EQ(overlay->incomingOverlay(), nullptr);
    advance(std::chrono::seconds(1));  // the first answer completes after its overlay has gone
}

}  // namespace
