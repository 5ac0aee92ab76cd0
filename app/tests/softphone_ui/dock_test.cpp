/*
 * Checks the dock, the softphone's panel in the app window, in its states: idle, in a call,
 * wrapping up and folded into a pill. A test sets a softphone state, reads the visible texts or
 * clicks a control by its caption, and compares counters in the fixture's softphone. That
 * softphone records requests instead of carrying them out, so a click does not itself move the
 * call on; the test sets the next state. Time comes from the fixture's clock, which advance()
 * moves.
 */
#include "softphone_ui_fixture.h"

#include "core/utils/formatters/fmt.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/active_call_panel.h"
#include "features/softphone/presentation/widgets/collapsed_dock.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "features/softphone/presentation/widgets/dock_header.h"
#include "features/softphone/presentation/widgets/fading_picture.h"
#include "features/softphone/presentation/widgets/in_call_keypad.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;
using ringlane::CallState;

// Each test starts signed in with the overlay shown, so the dock exists from the first line. The
// helpers ask the overlay for the dock on each use, because signing in as somebody else may put
// another one in its place.
class DockTest : public SoftphoneUiFixture {
protected:
    DockTest() {
        signIn();
        showOverlay(1100);
    }

    detail::Dock* dock() const { return overlay->dock(); }
    QStringList texts() const { return visibleTexts(dock()); }
    QAbstractButton* control(const QString& caption) const { return button(dock(), caption); }
};

TEST_F(DockTest, HeaderShowsTheStatusInItsColour) {
    struct Case {
        SoftphoneStatus status;
        QColor color;
    };
    // Being on the way to Ready is a warning, whether for the first time, waiting for the
    // microphone or after a loss. The two states that need the user to act are danger, and idle is
    // neutral.
    for (const Case& c : {Case{SoftphoneStatus::registered, AppColors::success()},
                          Case{SoftphoneStatus::connecting, AppColors::warning()},
                          Case{SoftphoneStatus::requestingMic, AppColors::warning()},
                          Case{SoftphoneStatus::reconnecting, AppColors::warning()},
                          Case{SoftphoneStatus::micDenied, AppColors::danger()},
                          Case{SoftphoneStatus::failed, AppColors::danger()},
                          Case{SoftphoneStatus::idle, AppColors::inactive()}}) {
        setState({.status = c.status});
        detail::DockHeader* header = nullptr;
        for (detail::DockHeader* candidate : dock()->findChildren<detail::DockHeader*>()) {
            // The dock may hold more than one header at a time, so the one that would show in the
            // window is taken. isVisibleTo() asks about the widgets between header and window, not
            // whether the window itself is on screen.
            header = candidate->isVisibleTo(window.get()) ? candidate : header;
        }
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->color(), c.color) << c.status.label().toStdString();
        EXPECT_TRUE(texts().contains(c.status.label()));
        EXPECT_NE(button(dock(), QStringLiteral("AgentPresence -- Available")), nullptr) << "presence dot while signed in";
    }
}

TEST_F(DockTest, IdlePanelNoticesAndActions) {
    // The caller ID for outgoing calls does not count as an assigned number, so both lines show
    // together.
    setState({.status = SoftphoneStatus::registered, .callerIdNumber = QStringLiteral("+12125550111")});
    EXPECT_TRUE(texts().contains(QStringLiteral("Caller ID (212) 555-0111")));
    EXPECT_TRUE(texts().contains(QStringLiteral("No number assigned -- you can dial out but cannot receive calls.")));
    EXPECT_EQ(control(QStringLiteral("Reconnect")), nullptr);

    setState({.status = SoftphoneStatus::failed,
              .errorMessage = QStringLiteral("The softphone could not register with the telephony gateway.")});
    // The error takes the place of the missing-number notice, which would mislead while the
    // softphone cannot dial out either.
    EXPECT_TRUE(texts().contains(QStringLiteral("The softphone could not register with the telephony gateway.")));
    EXPECT_FALSE(texts().contains(QStringLiteral("No number assigned -- you can dial out but cannot receive calls.")));
    control(QStringLiteral("Reconnect"))->click();
    EXPECT_EQ(softphone->connects, 1);

    // The state is still failed here: the dialer can be opened without a registration.
    control(QStringLiteral("Dialer"))->click();
    EXPECT_TRUE(container->read(dialpadOpenProvider));
}

TEST_F(DockTest, CallControlsWaitForTheCallToBeLiveButEndAlwaysWorks) {
    // Direction makes no difference before the call is live, and a call still connecting reads
    // "Ringing" as well.
    for (const bool incoming : {false, true}) {
        for (const CallState state : {CallState::connecting, CallState::ringing}) {
            setState({.status = SoftphoneStatus::registered, .call = call(state, incoming)});
            EXPECT_TRUE(texts().contains(QStringLiteral("Ringing")));
            for (const char* caption : {"Mute", "Hold", "Noise standard", "Keypad"}) {
                EXPECT_FALSE(control(QString::fromLatin1(caption))->isEnabled()) << caption;
            }
        }
    }
    // A live call that lost its connection reads "Connecting", and End must still work then.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::reconnecting)});
    EXPECT_TRUE(texts().contains(QStringLiteral("Connecting")));
    control(QStringLiteral("End"))->click();
    EXPECT_EQ(softphone->hangups, 1);

    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    EXPECT_TRUE(texts().contains(QStringLiteral("Ada Answers")));
    EXPECT_TRUE(texts().contains(QStringLiteral("(212) 555-0101")));
    // The fixture's answered call has been running for 90 s, which is the figure the tests below
    // use too.
    const QString talk = Fmt::callDuration(std::chrono::seconds(90));
    EXPECT_TRUE(texts().contains(talk)) << texts().join(QLatin1Char('|')).toStdString();
    // No new state is set, so the move from 90 to 91 s has to come from the dock's own ticking.
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(texts().contains(Fmt::callDuration(std::chrono::seconds(91)))) << "the talk time moves every second";

    control(QStringLiteral("Mute"))->click();
    control(QStringLiteral("Hold"))->click();
    EXPECT_EQ(softphone->mutes, 1);
    EXPECT_EQ(softphone->holds, 1);
}

TEST_F(DockTest, HeldCallAndNoiseModes) {
    ActiveCall held = call(CallState::held);
    // Muted and held are separate: both apply here, and each button offers the way back.
    setState({.status = SoftphoneStatus::registered, .call = held.copyWith({.isMuted = true})});
    EXPECT_TRUE(texts().contains(QStringLiteral("ON HOLD")));
    EXPECT_NE(control(QStringLiteral("Unmute")), nullptr);
    EXPECT_NE(control(QStringLiteral("Resume")), nullptr);

    // The button switches between off and on rather than stepping through the modes. Off goes to
    // standard, and both standard and enhanced go to off, so enhanced cannot be reached from here.
    const std::vector<std::tuple<NoiseCancellationMode, QString, NoiseCancellationMode>> modes{
        {NoiseCancellationMode::off, QStringLiteral("Noise off"), NoiseCancellationMode::standard},
        {NoiseCancellationMode::standard, QStringLiteral("Noise standard"), NoiseCancellationMode::off},
        {NoiseCancellationMode::enhanced, QStringLiteral("Noise enhanced"), NoiseCancellationMode::off},
    };
    for (const auto& [mode, caption, next] : modes) {
        // The mode is set anew each time because the click is just recorded and leaves the state
        // as it was.
        setState({.status = SoftphoneStatus::registered, .call = call(CallState::active), .noiseCancellation = mode});
        ASSERT_NE(control(caption), nullptr) << caption.toStdString();
        control(caption)->click();
        EXPECT_EQ(softphone->noiseModes.back(), next);
    }
}

TEST_F(DockTest, InCallKeypadSendsEachToneAndShowsTheDigits) {
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    control(QStringLiteral("Keypad"))->click();
    settle();
    // Looked up from the window, since the keypad need not be a child of the dock.
    auto* keypad = window->findChild<detail::InCallKeypad*>();
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(visibleTexts(keypad).contains(QStringLiteral("Tones are sent as you press")));
    for (const char* key : {"1", "#", "0"}) {
        button(keypad, QString::fromLatin1(key))->click();
    }
    // What was sent and what the keypad shows are kept apart, so each is checked.
    EXPECT_EQ(softphone->digits, QStringLiteral("1#0"));
    EXPECT_EQ(keypad->digits(), QStringLiteral("1#0"));
    keypad->close();
}

TEST_F(DockTest, WrapUpShowsTalkTimeAndSkipClearsTheCall) {
    // No answer time is given although the call began 95 s ago, so the talk time has to be zero
    // rather than the 95 s of ringing. Without a name, the title falls back to the number as
    // stored.
    ActiveCall::Fields unanswered;
    unanswered.clientCallId = QStringLiteral("c");
    unanswered.remoteNumber = QStringLiteral("+12125550103");
    unanswered.startedAt = clock.now().addSecs(-95);
    unanswered.state = CallState::done;
    setState({.status = SoftphoneStatus::registered, .call = ActiveCall(unanswered)});
    EXPECT_TRUE(texts().contains(QStringLiteral("Call ended -- +12125550103")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Talk time ") + Fmt::callDuration(std::chrono::milliseconds(0))));

    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    EXPECT_TRUE(texts().contains(QStringLiteral("Talk time ") + Fmt::callDuration(std::chrono::seconds(90))));
    control(QStringLiteral("Skip"))->click();
    EXPECT_EQ(softphone->clears, 1);

    // Skip was just counted, so the wrap-up is still there to be used again.
    control(QStringLiteral("Add disposition"))->click();
    settle();
    auto* dialog = dock()->findChild<DispositionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(softphone->clears, 1) << "the wrap-up stays while the outcome is being recorded";
    // Set aside by a ringing call, the dialog leaves the button free: pressed again, it asks nothing new.
    dialog->hide();
    control(QStringLiteral("Add disposition"))->click();
    settle();
    // Counts hidden dialogs too: a second one asked for behind the hidden first would make two.
    EXPECT_EQ(dock()->findChildren<DispositionDialog*>().size(), 1);
    dialog->done(QDialog::Rejected);
    settle();
    // Closing the dialog without an outcome ends the wrap-up just as Skip does, hence the second
    // clear.
    EXPECT_EQ(softphone->clears, 2);

    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    control(QStringLiteral("Add disposition"))->click();
    settle();
    // The rejected dialog may still be among the dock's children until it is deleted, so the new
    // one is recognised by being visible.
    const QList<DispositionDialog*> asked = dock()->findChildren<DispositionDialog*>();
    const auto again = std::find_if(asked.begin(), asked.end(), [](const QDialog* shown) { return shown->isVisible(); });
    ASSERT_NE(again, asked.end()) << "the next wrap-up asks again";
    (*again)->done(QDialog::Rejected);
    settle();
}

// A placed call that never connected says why, with no talk time; an outcome is asked for only where
// one can follow (a number to try again), not for a call that never left.
TEST_F(DockTest, WrapUpOfACallThatNeverConnectedSaysWhy) {
    const struct {
        CallEndReason reason;
        const char* title;
        bool takesOutcome;
    } cases[] = {
        {CallEndReason::busy, "Line busy -- +12125550102", true},
        {CallEndReason::noAnswer, "No answer -- +12125550102", true},
        {CallEndReason::declined, "Call declined -- +12125550102", true},
        {CallEndReason::failed, "Call failed -- +12125550102", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // There is a start but no answer or end time; the reason in notConnected is what turns the
        // wrap-up into this form.
        ActiveCall::Fields refused;
        refused.clientCallId = QStringLiteral("c");
        refused.remoteNumber = QStringLiteral("+12125550102");
        refused.startedAt = clock.now().addSecs(-5);
        refused.state = CallState::done;
        refused.notConnected = c.reason;
        setState({.status = SoftphoneStatus::registered, .call = ActiveCall(refused)});
        EXPECT_TRUE(texts().contains(QString::fromUtf8(c.title))) << texts().join(u'|').toStdString();
        EXPECT_TRUE(texts().contains(QStringLiteral("The call did not connect")));
        // The texts are joined because contains() on the list matches whole entries, and "Talk
        // time" would be followed by a figure.
        EXPECT_FALSE(texts().join(u'|').contains(QStringLiteral("Talk time")));
        // Compares the button's presence with the flag, so the row without an outcome also proves
        // that the button is missing.
        EXPECT_EQ(control(QStringLiteral("Add disposition")) != nullptr, c.takesOutcome);
        // The button that closes the wrap-up changes its name too: there is nothing to skip when
        // no outcome is asked for.
        EXPECT_NE(control(c.takesOutcome ? QStringLiteral("Skip") : QStringLiteral("Dismiss")), nullptr);
    }
}

// One talk time for a finished call, from its answer to its end: the wrap-up built later and the
// outcome dialog, however long it stays open, show the same figure.
TEST_F(DockTest, TalkTimeRunsFromTheAnswerToTheEndOnly) {
    ActiveCall::Fields ended;
    ended.clientCallId = QStringLiteral("c");
    ended.remoteNumber = QStringLiteral("+12125550103");
    // Answered 37 s ago and ended 20 s ago gives 17 s. The other possible readings give different
    // figures: 20 s from the start to the end, and 42 s from the answer to now once the clock has
    // moved on by 5 s.
    ended.startedAt = clock.now().addSecs(-40);
    ended.answeredAt = clock.now().addSecs(-37);
    ended.endedAt = clock.now().addSecs(-20);
    ended.state = CallState::done;
    advance(std::chrono::seconds(5));
    setState({.status = SoftphoneStatus::registered, .call = ActiveCall(ended)});
    EXPECT_TRUE(texts().contains(QStringLiteral("Talk time 00:17"))) << texts().join(u'|').toStdString();

    control(QStringLiteral("Add disposition"))->click();
    settle();
    auto* dialog = dock()->findChild<DispositionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->summaryLine()->text().endsWith(QStringLiteral("talk time 00:17")));
    // Choosing a status makes the dialog write its summary again, 7 s later. A figure worked out
    // from the current time would change at that point.
    advance(std::chrono::seconds(7));
    dialog->chooseStatus(ContactStatus::active);
    EXPECT_TRUE(dialog->summaryLine()->text().endsWith(QStringLiteral("talk time 00:17"))) << "a choice later keeps it";
    dialog->done(QDialog::Rejected);
    settle();
}

TEST_F(DockTest, CollapsedPillShowsTheCallAndExpandsAgain) {
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    control(QStringLiteral("Collapse"))->click();
    settle();
    EXPECT_FALSE(dock()->isExpanded());
    // The pill is reached through the dock, which stays in place when folded and changes what it
    // shows.
    auto* pill = dock()->findChild<detail::CollapsedDock*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->timeText(), Fmt::callDuration(std::chrono::seconds(90)));
    // The pill keeps time by itself: 90 s becomes 92 s with no new state set.
    advance(std::chrono::seconds(2));
    EXPECT_EQ(pill->timeText(), Fmt::callDuration(std::chrono::seconds(92)));

    // The release alone is sent straight to the pill, with no press before it, because letting go
    // is what unfolds the dock.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pill, &release);
    settle();
    EXPECT_TRUE(dock()->isExpanded());
}

// The dock opens as its user last left it: folded away, it stays folded at their next sign-in, while
// another user on the same computer finds their own choice.
TEST_F(DockTest, OpensAsItsUserLastLeftItAtTheNextSignIn) {
    // The profile and user id are in place before the event is published, so that whatever reacts
    // to the sign-in finds them. Advancing by zero runs the work that is due without moving the
    // clock.
    const auto signInAs = [this](const QString& id) {
        signOut();
        auth->profiles[id] = test::profileOf(id, true, QStringLiteral("available"), id);
        auth->userId = id;
        auth->publish(supabase::AuthChangeEvent::SignedIn, id);
        advance(std::chrono::milliseconds(0));
    };
    // This is the choice of the user the fixture signed in, "agent-1", who returns at the end.
    control(QStringLiteral("Collapse"))->click();
    settle();
    // This user has not folded anything yet, so an open dock shows that the choice was not taken
    // over from the one before.
    signInAs(QStringLiteral("agent-2"));
    ASSERT_NE(dock(), nullptr);
    EXPECT_TRUE(dock()->isExpanded()) << "another user's dock opens as they left it";

    signInAs(QStringLiteral("agent-1"));
    ASSERT_NE(dock(), nullptr);
    EXPECT_FALSE(dock()->isExpanded()) << "folded, as it was left";
}

// One call, one panel: a call placed from the dock's own dial pad shows a single call panel in the
// window, while it rings and once it is live, and the dial pad does not come back after the call.
TEST_F(DockTest, ACallDialledFromTheDockDialPadShowsOnePanel) {
    resizeWindow(1280, 720);
    setState({.status = SoftphoneStatus::registered});
    // Makes the fixture's dial put a call into the state. Without it there would be no call to
    // read into `placed` further down.
    softphone->dialShowsCall = true;
    control(QStringLiteral("Dialer"))->click();
    settle();
    DialpadPanel* pad = overlay->dialpad();
    ASSERT_NE(pad, nullptr);
    pad->input()->setText(QStringLiteral("2125550101"));
    pad->callButton()->click();
    // Gives the change from dial pad to call panel time to finish before anything is counted.
    advance(std::chrono::seconds(1));

    // Panels are counted by whether they would show in the window, not by whether they exist,
    // since one on its way out may still be among the children.
    const auto panelsShown = [&] {
        int shown = 0;
        for (const detail::ActiveCallPanel* panel : window->findChildren<detail::ActiveCallPanel*>()) {
            shown += panel->isVisibleTo(window.get()) ? 1 : 0;
        }
        return shown;
    };
    // Pictures are counted separately because a leftover one can look like a second panel without
    // being one.
    const auto picturesLeft = [&] {
        int shown = 0;
        for (const detail::FadingPicture* picture : window->findChildren<detail::FadingPicture*>()) {
            shown += picture->isVisibleTo(window.get()) ? 1 : 0;
        }
        return shown;
    };
    const ActiveCall placed = *softphone->current().call();
    for (const CallState next : {CallState::ringing, CallState::active}) {
        SCOPED_TRACE(next == CallState::ringing ? "ringing" : "active");
        // The id, number and start come from the placed call, so both steps are the same call
        // moving on and not a new one. The answer time is added for the active step alone, as a
        // ringing call has none.
        ActiveCall::Fields fields;
        fields.clientCallId = placed.clientCallId();
        fields.remoteNumber = placed.remoteNumber();
        fields.startedAt = placed.startedAt();
        fields.state = next;
        if (next == CallState::active) {
            fields.answeredAt = clock.now().toLocalTime();
        }
        setState({.status = SoftphoneStatus::registered, .call = ActiveCall(fields)});
        if (next == CallState::ringing) {
            // As the real dial does: the agent turns busy while the call is shown, and the dock hears
            // of the new profile while it rebuilds for the session's change.
            container->notifier(sessionControllerProvider).setPresence(AgentPresence::busy);
        }
        // Longer than the pause after the dial, so that a panel or picture still there now is one
        // that stayed behind, not one in passing.
        advance(std::chrono::seconds(2));
        EXPECT_EQ(panelsShown(), 1);
        EXPECT_EQ(picturesLeft(), 0) << "a picture of an earlier panel is left on screen";
        const QStringList shown = texts();
        // Checked in both directions: the text has to be there while the call rings and gone once
        // it is active.
        EXPECT_EQ(shown.contains(QStringLiteral("Ringing")), next == CallState::ringing);
    }
    EXPECT_FALSE(container->read(dialpadOpenProvider)) << "the dial that placed the call closes its pad";
    // The end of the call is the moment when a pad hidden behind it could come back, so it is
    // looked for once more.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    EXPECT_EQ(overlay->dialpad(), nullptr);
    EXPECT_NE(overlay->dock(), nullptr) << "the wrap-up follows the call";
}

}  // namespace
