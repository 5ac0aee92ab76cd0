/*
 * Drives the incoming-call overlay through a fake controller and checks what it shows and what it
 * calls. A test puts an invite into the controller's state, acts by key or button, then advances
 * the manual clock past the fake's answer delay to see the action end. The overlay does not go
 * away by itself after an action: the invite has to leave the state first. Caller details, layout
 * width and the animation setting are varied from test to test.
 */
#include "softphone_ui_fixture.h"

#include "features/softphone/presentation/animations_disabled_provider.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/caller_avatar.h"
#include "features/softphone/presentation/widgets/fading_picture.h"

#include <QApplication>
#include <QKeyEvent>

using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;

class IncomingCallOverlayTest : public SoftphoneUiFixture {
protected:
    // Signs in and shows the overlay before the invite arrives, so the overlay has to react to a
    // state change. The default width gives the desktop layout, while 599 gives the other one. The
    // result can be null, which some tests assert on first.
    IncomingCallOverlay* ring(const IncomingCall& incoming, int width = 1100) {
        signIn();
        showOverlay(width);
        setState({.status = SoftphoneStatus::registered, .incoming = incoming});
        return overlay->incomingOverlay();
    }

    // Sends the key straight to the target and returns once it is handled, so neither window
    // activation nor real focus matters.
    static void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    }
};

TEST_F(IncomingCallOverlayTest, KeysActOnceUntilTheActionFailsThenRetry) {
    IncomingCallOverlay* incoming = ring(invite(QStringLiteral("c1"), QStringLiteral("Carl Caller"), QStringLiteral("k1")));
    ASSERT_NE(incoming, nullptr);
    EXPECT_TRUE(incoming->hasFocus()) << "the desktop layout takes the keyboard";
    EXPECT_TRUE(visibleTexts(incoming).contains(QStringLiteral("Incoming call")));

    softphone->answerFailure = AppFailure(QStringLiteral("The call could not be answered."));
    // The clock stands still across these three keys, so the first accept is still waiting when
    // Enter and Escape arrive. Both must be ignored, which leaves one accept and no decline.
    press(incoming, Qt::Key_Return);
    press(incoming, Qt::Key_Enter);
    press(incoming, Qt::Key_Escape);
    settle();
    EXPECT_EQ(softphone->accepts, 1);
    EXPECT_EQ(softphone->declines, 0);
    EXPECT_EQ(incoming->uiState(), IncomingCallUiState::accepting);
    EXPECT_TRUE(visibleTexts(incoming).contains(QStringLiteral("Connecting\u2026")));
    EXPECT_FALSE(button(incoming, QStringLiteral("Decline"))->isEnabled());

    // One second equals the fake's default answerDelay of 1000 ms, so the pending accept now wakes
    // and throws the failure set above.
    advance(std::chrono::seconds(1));
    EXPECT_EQ(incoming->uiState(), IncomingCallUiState::failed);
    EXPECT_TRUE(visibleTexts(incoming).contains(QStringLiteral("Call action failed")));
    EXPECT_TRUE(visibleTexts(incoming).contains(QStringLiteral("The call could not be answered.")));
    EXPECT_TRUE(button(incoming, QStringLiteral("Accept"))->isEnabled());

    softphone->answerFailure.reset();
    press(incoming, Qt::Key_Return);
    // The count rises as soon as the key is handled, before the clock moves, and the old error
    // must be gone by then too.
    EXPECT_EQ(softphone->accepts, 2) << "after a failure Enter accepts again";
    EXPECT_FALSE(incoming->errorText().has_value());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(incoming->uiState(), IncomingCallUiState::accepting) << "stays until the controller clears the invite";
}

TEST_F(IncomingCallOverlayTest, DeclineRemovesTheOverlayWhenTheControllerClearsTheInvite) {
    IncomingCallOverlay* incoming = ring(invite(QStringLiteral("c1"), std::nullopt, std::nullopt), 599);
    EXPECT_FALSE(incoming->isDesktopLayout());
    // This layout names its button in full, unlike the plain Decline of the desktop layout.
    button(incoming, QStringLiteral("Decline incoming call"))->click();
    EXPECT_EQ(softphone->declines, 1);
    EXPECT_TRUE(visibleTexts(incoming).contains(QStringLiteral("Declining\u2026")));
    advance(std::chrono::seconds(1));
    // A state without an invite is what takes the overlay down; the finished decline alone does
    // not change the fake's state.
    setState({.status = SoftphoneStatus::registered});
    EXPECT_EQ(overlay->incomingOverlay(), nullptr);
}

TEST_F(IncomingCallOverlayTest, CallerDetailsForKnownAndUnknownCallers) {
    struct Case {
        std::optional<QString> name;
        std::optional<QString> contactId;
        QString toNumber;
        QString shown;
        QString saved;
        QString announced;
    };
    // A name is displayed only when it is not blank and comes with a contact id. The second case
    // has a name but no id, so the screen says Unknown caller while the accessible name still uses
    // it. The third has only spaces for a name, so the number is announced instead.
    const std::vector<Case> cases{
        {QStringLiteral("  Carl Caller "), QStringLiteral("k1"), QStringLiteral("+12125550111"), QStringLiteral("Carl Caller"),
         QStringLiteral("Saved contact"), QStringLiteral("Incoming call from Carl Caller")},
        {QStringLiteral("Carl Caller"), std::nullopt, QStringLiteral(" "), QStringLiteral("Unknown caller"),
         QStringLiteral("Not saved in contacts"), QStringLiteral("Incoming call from Carl Caller")},
        {QStringLiteral("   "), QStringLiteral("k1"), QString(), QStringLiteral("Unknown caller"),
         QStringLiteral("Not saved in contacts"), QStringLiteral("Incoming call from (212) 555-0108")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        IncomingCallOverlay* incoming = ring(invite(QString::number(i), c.name, c.contactId, c.toNumber));
        const QStringList texts = visibleTexts(incoming);
        EXPECT_TRUE(texts.contains(c.shown));
        EXPECT_TRUE(texts.contains(c.saved));
        EXPECT_TRUE(texts.contains(QStringLiteral("(212) 555-0108")));
        EXPECT_EQ(incoming->accessibleName(), c.announced);
        // Of the three values only the first gives a business line; a single space and an empty
        // string both count as no number.
        EXPECT_EQ(texts.contains(QStringLiteral("Business line  \u2022  (212) 555-0111")), !c.toNumber.trimmed().isEmpty());
        auto* avatar = incoming->findChild<detail::CallerAvatar*>();
        // Initials would suggest a known person, so an unknown caller must have none.
        EXPECT_EQ(avatar->initials().isEmpty(), c.shown == QStringLiteral("Unknown caller"));
        EXPECT_EQ(avatar->accessibleName(), c.shown);
        // Clears the window for the next pass, where ring() signs in and shows an overlay again.
        // Deleting a layout leaves its widgets alive, so the overlay is deleted separately.
        delete window->layout();
        delete overlay;
        signOut();
    }
}

// The avatar's ring breathes with the pulse unless the platform asks for no animations; then it
// stays at rest, and switching between the layouts replaces one with the other without a cross-fade.
class OverlayAnimationsTest : public IncomingCallOverlayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayAnimationsTest, PulseAndLayoutSwitchFollowThePlatformSetting) {
    const bool disabled = GetParam();
    // Set before ring(), so the overlay is already built under the chosen setting.
    animationsDisabled = disabled;
    IncomingCallOverlay* incoming = ring(invite(QStringLiteral("c1"), std::nullopt, std::nullopt));
    ASSERT_NE(incoming, nullptr);
    auto* avatar = incoming->findChild<detail::CallerAvatar*>();
    ASSERT_NE(avatar, nullptr);
    const QImage atRest = avatar->grab().toImage();
    advance(std::chrono::milliseconds(900));
    // Pixels are compared after 900 ms on the manual clock: equal with animations disabled,
    // different with them enabled.
    EXPECT_EQ(avatar->grab().toImage() == atRest, disabled) << "the ring breathes only with animations on";

    resizeWindow(599, 760);
    EXPECT_FALSE(incoming->isDesktopLayout());
    // Checked right after the resize with no further clock advance, while a cross-fade would still
    // be running.
    EXPECT_EQ(incoming->findChildren<detail::FadingPicture*>().isEmpty(), disabled) << "a cross-fade only with animations on";
}

INSTANTIATE_TEST_SUITE_P(AnimationsOnAndOff, OverlayAnimationsTest, ::testing::Bool());

}  // namespace
