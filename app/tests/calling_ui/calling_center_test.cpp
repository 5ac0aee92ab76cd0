/*
 * Checks the calling screen against a test softphone: its layout at different widths, number
 * entry, dialling, and what the header, banner and call card show. Tests open the screen, then
 * either act on it or push a state with setState(), and read the widgets afterwards. Dialling and
 * the buttons are checked from the other side, by what the softphone recorded. The call's running
 * time follows the fixture's clock, so it moves when a test advances that clock.
 */
#include "calling_fixture.h"

#include "features/softphone/presentation/calling_center_screen.h"
#include "features/softphone/presentation/widgets/calling_call_panel.h"
#include "features/softphone/presentation/widgets/calling_dialer_panel.h"
#include "features/softphone/presentation/widgets/calling_status_banner.h"
#include "core/utils/phone/phone.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/plain_label.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace zelmo;
using ringlane::CallState;

namespace {

class CallingCenterTest : public test::CallingFixture {
protected:
    // Joins the header's labels with a bar, so a search for "|Softphone ready" matches a label
    // that begins with these words and follows another one.
    QString subtitle() const {
        QStringList texts;
        for (const auto* label : screen->header()->findChildren<PlainLabel*>()) {
            texts.append(label->text());
        }
        return texts.join(QLatin1Char('|'));
    }
    bool hasHeaderButton(const QString& text) const {
        for (const auto* button : screen->header()->findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisibleTo(screen)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(CallingCenterTest, BreakpointsChooseThePhoneHomeStackedPanelsOrSideBySide) {
    struct Case {
        int width;
        bool phone;
        bool sideBySide;
    };
    // The widths sit on both sides of the two limits: 599 is still the phone layout, 600 and 1099
    // stack the panels, and 1100 puts them side by side.
    for (const Case c : {Case{599, true, false}, Case{600, false, false}, Case{1099, false, false}, Case{1100, false, true}}) {
        openScreen(800);
        // Typed at a width of 800, before the resize, so that the number has to be carried over.
        // Each round expects a single "2", so opening the screen must start with an empty field.
        screen->_appendDigit(QStringLiteral("2"));
        resizeWindow(c.width, 800);
        EXPECT_EQ(screen->isPhoneLayout(), c.phone) << c.width;
        if (!c.phone) {
            EXPECT_EQ(screen->isSideBySide(), c.sideBySide) << c.width;
        }
        // The number survives the change of layout.
        EXPECT_EQ(screen->numberField()->text(), QStringLiteral("2")) << c.width;
    }
}

TEST_F(CallingCenterTest, KeysBackspaceAndPasteFormatTheNumberAsTyped) {
    openScreen(1280);
    for (const QChar key : QStringLiteral("2125550101")) {
        screen->_appendDigit(QString(key));
    }
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("(212) 555-0101"));
    screen->_appendDigit(QStringLiteral("*"));  // only after a leading plus
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("(212) 555-0101"));
    // Ten digits fill the (212) 555-0101 pattern. An eleventh no longer fits it, so the number
    // turns into a plus followed by all eleven digits.
    screen->_appendDigit(QStringLiteral("9"));
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("+21255501019"));
    // setText() puts in bare digits. Backspace drops the last of 2125550 and formats the remaining
    // 212555 as "(212) 555".
    screen->numberField()->setText(QStringLiteral("2125550"));
    screen->_backspace();
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("(212) 555"));

    // Pasting picks the number out of the words around it and replaces what the field held, here
    // the "(212) 555" left by the backspace.
    QGuiApplication::clipboard()->setText(QStringLiteral("call +1 212-555-0199 now"));
    screen->_paste();
    EXPECT_EQ(screen->numberField()->text(), Phone::formatAsTyped(QStringLiteral("+12125550199")));
    EXPECT_EQ(screen->numberField()->cursorPosition(), screen->numberField()->text().size());
    QGuiApplication::clipboard()->setText(QStringLiteral("(212) 555-0107  best after 5pm"));
    screen->_paste();
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("(212) 555-0107")) << "the note's 5 stays out";

    screen->numberField()->clear();
    screen->_backspace();
    EXPECT_TRUE(screen->numberField()->text().isEmpty());
}

TEST_F(CallingCenterTest, DialPassesTheTextAndCallerIdAndEmptiesTheFieldOnlyOnSuccess) {
    openScreen(1280);
    // Three digits are too few for a number, so the screen refuses them itself: a toast appears
    // and the softphone sees no dial.
    screen->numberField()->setText(QStringLiteral("212"));
    screen->_dial();
    settle();
    EXPECT_TRUE(softphone().dials.empty());
    ASSERT_EQ(toasts().size(), 1);

    // The picker lists "Default" and the caller's numbers; a choice is passed on.
    QComboBox* picker = screen->dialer()->callerIdPicker()->combo();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(1), Phone::format(QStringLiteral("+12125550111")) + QStringLiteral("  (Sales)"));
    // Entry 0 is "Default" and 1 the Sales number, so 2 passes +12125550100 as the caller ID.
    choose(screen->dialer()->callerIdPicker(), 2);
    screen->numberField()->setText(QStringLiteral(" (212) 555-0101 "));
    // A failed dial is still recorded, with the spaces trimmed, while the field keeps its text as
    // typed for another try. It is the first entry in dials because "212" did not get that far.
    softphone().failDial = true;
    screen->_dial();
    settle();
    ASSERT_EQ(softphone().dials.size(), 1u);
    EXPECT_EQ(softphone().dials[0].first, QStringLiteral("(212) 555-0101"));
    EXPECT_EQ(softphone().dials[0].second, QStringLiteral("+12125550100"));
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral(" (212) 555-0101 "));
    EXPECT_FALSE(screen->isDialing());
    EXPECT_TRUE(screen->dialer()->callButton()->isEnabled());

    softphone().failDial = false;
    screen->_dial();
    settle();
    EXPECT_TRUE(screen->numberField()->text().isEmpty());
}

TEST_F(CallingCenterTest, HeaderBannerCallButtonAndNoteFollowTheSoftphone) {
    openScreen(1280);
    EXPECT_TRUE(subtitle().contains(QStringLiteral("|Softphone ready"))) << subtitle().toStdString();
    EXPECT_FALSE(hasHeaderButton(QStringLiteral("Connect softphone")));
    EXPECT_TRUE(hasHeaderButton(QStringLiteral("Audio devices")));
    EXPECT_FALSE(screen->banner()->isVisibleTo(screen));
    EXPECT_TRUE(screen->dialer()->callButton()->isEnabled());
    EXPECT_FALSE(screen->dialer()->note()->isVisibleTo(screen));

    SoftphoneState registered = test::softphoneState(SoftphoneStatus::registered, CallState::active);
    // The softphone is still registered, so the error shows as a warning and not as danger. It is
    // the active call that disables the call button and sets the note.
    setState(registered.copyWith({.errorMessage = QStringLiteral("Lost the line"), .callerIdNumber = QStringLiteral("+12125550111")}));
    EXPECT_TRUE(subtitle().contains(QStringLiteral("Softphone ready -- caller ID ") + Phone::format(QStringLiteral("+12125550111"))));
    EXPECT_TRUE(screen->banner()->isVisibleTo(screen));
    EXPECT_EQ(screen->banner()->color(), AppColors::warning());
    EXPECT_FALSE(screen->dialer()->callButton()->isEnabled());
    EXPECT_EQ(screen->dialer()->note()->text(), QStringLiteral("Finish the current call before starting another."));

    // Without registration the error message takes the place of the ready text, the connect button
    // appears and the banner turns to danger.
    setState(test::softphoneState(SoftphoneStatus::micDenied).copyWith({.errorMessage = QStringLiteral("Microphone blocked")}));
    EXPECT_TRUE(subtitle().contains(QStringLiteral("|Microphone blocked")));
    EXPECT_TRUE(hasHeaderButton(QStringLiteral("Connect softphone")));
    EXPECT_EQ(screen->banner()->color(), AppColors::danger());
    EXPECT_EQ(screen->dialer()->note()->text(), QStringLiteral("The softphone must be registered before you can dial."));
    screen->banner()->retryButton()->click();
    // A count of exactly 1 also shows that opening the screen and changing the state did not
    // connect by themselves.
    EXPECT_EQ(softphone().connects, 1);
}

TEST_F(CallingCenterTest, CallPanelShowsEachStageOfTheCall) {
    openScreen(1280);
    EXPECT_FALSE(screen->callPanel()->showsCall());
    struct Case {
        CallState state;
        bool incoming;
        QStringList pills;
        bool controls;
    };
    // The finished call has to stay last, because the checks after the loop work on the state it
    // leaves behind.
    const Case cases[] = {
        {CallState::connecting, false, {QStringLiteral("OUTBOUND"), QStringLiteral("Ringing")}, true},
        {CallState::newCall, true, {QStringLiteral("INBOUND"), QStringLiteral("Connecting")}, true},
        {CallState::active, false, {QStringLiteral("OUTBOUND"), QStringLiteral("02:00")}, true},
        {CallState::held, false, {QStringLiteral("OUTBOUND"), QStringLiteral("02:00"), QStringLiteral("ON HOLD")}, true},
        {CallState::done, false, {QStringLiteral("OUTBOUND"), QStringLiteral("Ended")}, false},
    };
    for (const Case& c : cases) {
        setState(test::softphoneState(SoftphoneStatus::registered, c.state, c.incoming));
        EXPECT_EQ(screen->callPanel()->pills(), c.pills);
        EXPECT_EQ(screen->callPanel()->hangupButton()->isVisibleTo(screen), c.controls);
        EXPECT_EQ(screen->callPanel()->doneButton()->isVisibleTo(screen), !c.controls);
        // Mute needs a call that is up: while connecting, the controls are shown but mute stays
        // disabled.
        const bool live = c.state == CallState::active || c.state == CallState::held;
        EXPECT_EQ(screen->callPanel()->muteButton()->isEnabled(), live);
    }
    // A finished call leaves dialling open; "Done" clears it.
    EXPECT_TRUE(screen->dialer()->callButton()->isEnabled());
    screen->callPanel()->doneButton()->click();
    EXPECT_EQ(softphone().cleared, 1);

    // The running time advances once a second while the call is up.
    setState(test::softphoneState(SoftphoneStatus::registered, CallState::active));
    // An active call from softphoneState() starts at 02:00, as in the cases above, so three
    // seconds more give 02:03. If the pill were missing, value(1) would give an empty string and
    // the check would fail without a crash.
    clock.advance(std::chrono::seconds(3));
    settle();
    EXPECT_EQ(screen->callPanel()->pills().value(1), QStringLiteral("02:03"));
}

// A placed call that never connected says why on the card, in the dock's words; a call that simply
// ended says "Ended".
TEST_F(CallingCenterTest, EndedCallSaysWhyItNeverConnected) {
    openScreen(1280);
    const struct {
        std::optional<CallEndReason> notConnected;
        const char* pill;
    } cases[] = {
        {CallEndReason::busy, "Line busy"},
        {CallEndReason::noAnswer, "No answer"},
        {CallEndReason::declined, "Call declined"},
        {CallEndReason::failed, "Call failed"},
        {std::nullopt, "Ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pill);
        SoftphoneState ended = test::softphoneState(SoftphoneStatus::registered, CallState::done);
        // The reason belongs to the call, so the call is copied with it first and the state is
        // then copied with that call. No reason gives the plain "Ended".
        ended = ended.copyWith({.call = ended.call()->copyWith({.notConnected = c.notConnected})});
        setState(ended);
        EXPECT_EQ(screen->callPanel()->pills(), (QStringList{QStringLiteral("OUTBOUND"), QString::fromUtf8(c.pill)}));
        // "Done" is offered whatever the reason, so a call that did not connect can be cleared
        // like any other.
        EXPECT_TRUE(screen->callPanel()->doneButton()->isVisibleTo(screen));
    }
}

}  // namespace
