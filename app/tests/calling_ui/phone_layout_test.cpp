/*
 * Drives the phone layout of the calling screen through the widgets a user would touch. The tests
 * open the screen at width 420, push softphone states or key presses into it, call settle(), and
 * read labels, visibility and the calls recorded by the fixture's softphone. The number being
 * dialled is shared: the dial pad sheet edits the page's number field, and tests set that field to
 * change what the sheet shows. Time moves on the fixture's ManualClock, so holds and fades are
 * stepped by hand.
 */
#include "calling_fixture.h"

#include "features/softphone/presentation/calling_center_screen.h"
#include "features/softphone/presentation/in_call_view.h"
#include "features/softphone/presentation/number_actions.h"
#include "features/softphone/presentation/phone_calling_home.h"
#include "features/softphone/presentation/phone_dial_pad.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "features/softphone/presentation/widgets/fading_picture.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "core/notifications/toast_bar.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zelmo;
using ringlane::CallState;

namespace {

class PhoneLayoutTest : public test::CallingFixture {
protected:
    MobilePhoneHome* home() { return screen->phoneHome(); }

    // The sheet is fetched after settle(), once the request to open it has been handled. The
    // pointer can be null, so callers that go on to use it should assert it first.
    MobileDialPadSheet* openDialPad() {
        home()->_openDialPad();
        settle();
        return home()->dialPadSheet();
    }

    // The hold is measured on the manual clock, so moving it 600 ms between press and release
    // makes a long press without any waiting. The clock must move while the button is still down.
    static void longPress(QWidget* button, ManualClock& clock) {
        QTest::mousePress(button, Qt::LeftButton);
        clock.advance(std::chrono::milliseconds(600));
        QTest::mouseRelease(button, Qt::LeftButton);
    }
};

TEST_F(PhoneLayoutTest, StripFollowsTheStatusAndFiltersSwapTheEmptyText) {
    openScreen(420);
    ASSERT_NE(home(), nullptr);
    // isVisibleTo(home()) asks whether the strip is hidden relative to its ancestor, so the answer
    // does not depend on the window itself being on screen.
    EXPECT_FALSE(home()->strip()->isVisibleTo(home()));
    EXPECT_EQ(home()->listMessage()->text(), QStringLiteral("No recent calls"));
    home()->setFilter(MobilePhoneHome::MobileCallFilter::missed);
    EXPECT_EQ(home()->listMessage()->text(), QStringLiteral("No missed calls"));

    setState(test::softphoneState(SoftphoneStatus::failed).copyWith({.errorMessage = QStringLiteral("Token expired")}));
    EXPECT_TRUE(home()->strip()->isVisibleTo(home()));
    EXPECT_EQ(home()->stripText()->text(), QStringLiteral("Token expired"));
    // After a failure the button offers a new attempt; while a connection is being made it is
    // disabled, so one attempt cannot be started on top of another.
    EXPECT_TRUE(home()->reconnectButton()->isEnabled());
    home()->reconnectButton()->click();
    EXPECT_EQ(softphone().connects, 1);
    setState(test::softphoneState(SoftphoneStatus::connecting));
    EXPECT_EQ(home()->stripText()->text(), QStringLiteral("Connecting"));
    EXPECT_FALSE(home()->reconnectButton()->isEnabled());
}

TEST_F(PhoneLayoutTest, DialPadSheetTakesMoreOfAShortScreen) {
    // The switch lies exactly at 650: that height still gets the smaller share, and 649 gets the
    // larger one.
    EXPECT_DOUBLE_EQ(MobilePhoneHome::dialPadShare(650), 0.78);
    EXPECT_DOUBLE_EQ(MobilePhoneHome::dialPadShare(649), 0.92);
}

TEST_F(PhoneLayoutTest, SheetEditsThePageNumberAndDialsOnlyWhenItCan) {
    openScreen(420, 800);
    // Closing may delete the sheet, so a QPointer is held: it turns null by itself, where a plain
    // pointer would dangle in the check after the dial.
    QPointer<MobileDialPadSheet> sheet = openDialPad();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->numberLabel()->text(), QStringLiteral("Enter phone number"));
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    EXPECT_FALSE(sheet->optionsButton()->isEnabled());

    sheet->keypad()->press(QStringLiteral("0"), true);  // a long press on an empty number gives "+"
    EXPECT_EQ(screen->numberField()->text(), QStringLiteral("+"));
    // With the "+" already there, these eleven presses make +12125550101, the number the softphone
    // must later receive.
    for (const QChar key : QStringLiteral("12125550101")) {
        sheet->keypad()->press(QString(key));
    }
    EXPECT_EQ(sheet->_number(), screen->numberField()->text().trimmed());
    EXPECT_TRUE(sheet->callButton()->isEnabled());
    EXPECT_EQ(sheet->keypad()->key(QStringLiteral("2"))->accessibleName(), QStringLiteral("Dial 2, ABC"));

    // Not registered, or a call up: the call button waits.
    setState(test::softphoneState(SoftphoneStatus::reconnecting));
    EXPECT_FALSE(sheet->callButton()->isEnabled());
    setState(test::softphoneState(SoftphoneStatus::registered));

    // A successful dial that brings a call up closes the sheet; the page shows the in-call view.
    softphone().callUpAfterDial = true;
    sheet->_dial();
    settle();
    ASSERT_EQ(softphone().dials.size(), 1u);
    EXPECT_EQ(softphone().dials[0].first, QStringLiteral("+12125550101"));
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << "closed (and gone once closed)";
    ASSERT_NE(home()->inCallView(), nullptr);
    EXPECT_TRUE(home()->inCallView()->isVisibleTo(home()));
}

TEST_F(PhoneLayoutTest, ChangedNumberCrossFades) {
    openScreen(420, 800);
    MobileDialPadSheet* sheet = openDialPad();
    ASSERT_NE(sheet, nullptr);
    // Only visible pictures are counted, so one that is hidden but still a child of the sheet does
    // not pass for a running fade.
    const auto fading = [sheet] {
        QList<detail::FadingPicture*> shown;
        for (detail::FadingPicture* picture : sheet->findChildren<detail::FadingPicture*>()) {
            if (picture->isVisible()) {
                shown << picture;
            }
        }
        return shown;
    };
    // A label without an effect is drawn fully, so it reads as 1.0.
    const auto labelOpacity = [sheet] {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(sheet->numberLabel()->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    const auto step = [this](int ms) {
        settle();
        clock.advance(std::chrono::milliseconds(ms));
        settle();
    };

    // Taken before the key press, because the new text may change the label's geometry; the fading
    // picture has to lie where the old text was.
    const QRect placeholder = sheet->numberLabel()->geometry();
    sheet->keypad()->press(QStringLiteral("5"));
    ASSERT_EQ(fading().size(), 1) << "the placeholder fades out over the first digit";
    EXPECT_EQ(fading()[0]->geometry(), placeholder);
    EXPECT_DOUBLE_EQ(fading()[0]->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(labelOpacity(), 0.0);
    // Part of the way through the fade the label has begun to appear.
    step(60);
    EXPECT_GT(labelOpacity(), 0.0);

    // A digit mid-fade starts one new fade from what is on screen.
    sheet->keypad()->press(QStringLiteral("5"));
    EXPECT_EQ(fading().size(), 1);
    EXPECT_DOUBLE_EQ(labelOpacity(), 0.0);
    // The second press restarted the fade, so the time counts from there: 166 ms later the
    // pictures are gone and the label's effect has been removed, not merely left at full opacity.
    step(150 + 16);
    EXPECT_TRUE(fading().isEmpty());
    EXPECT_EQ(sheet->numberLabel()->graphicsEffect(), nullptr);
    EXPECT_EQ(sheet->numberLabel()->text(), QStringLiteral("55"));

    // A redraw for another reason leaves the number alone.
    setState(test::softphoneState(SoftphoneStatus::reconnecting));
    EXPECT_TRUE(fading().isEmpty());
    EXPECT_EQ(sheet->numberLabel()->graphicsEffect(), nullptr);
}

TEST_F(PhoneLayoutTest, DeleteTapsAndHoldAndFailedDialKeepsTheSheet) {
    openScreen(420, 800);
    // The number is put into the page before the sheet opens, and the sheet picks it up. One click
    // then takes the last digit, leaving 212555010, shown as (212) 555-010.
    screen->numberField()->setText(QStringLiteral("2125550101"));
    MobileDialPadSheet* sheet = openDialPad();
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->_number(), QStringLiteral("(212) 555-010"));

    softphone().failDial = true;
    screen->numberField()->setText(QStringLiteral("2125550101"));
    sheet->_dial();
    settle();
    // After a failed dial the user can try again at once: the sheet stays, the call button is
    // enabled and a single toast reports the failure.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->callButton()->isEnabled());
    EXPECT_EQ(toasts().size(), 1);

    // Holding the button clears the whole number where a click removes one digit, and with nothing
    // left to delete the button is disabled.
    longPress(sheet->deleteButton(), clock);
    EXPECT_TRUE(sheet->_number().isEmpty());
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
}

TEST_F(PhoneLayoutTest, NumberActionsWarnWithoutContactsAndOpenMessages) {
    openScreen(420, 800);
    NumberActionsMenu::run(NumberActionsMenu::NumberAction::save, screen, *container, *router, QStringLiteral("212"), {});
    settle();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().front()->message(), QStringLiteral("There are no existing contacts yet."));

    NumberActionsMenu::run(NumberActionsMenu::NumberAction::message, screen, *container, *router,
                           QStringLiteral("+1 (212) 555-0101"), {});
    settle();
    // The plus sign must be escaped as %2B, since a bare one in a query is often read as a blank.
    // Blanks become %20, and the brackets stay as they are.
    EXPECT_EQ(location(), QStringLiteral("/sms?to=%2B1%20(212)%20555-0101"));
}

TEST_F(PhoneLayoutTest, AContactLineNamesTheFirstMatchFromTheThirdDigit) {
    // Added before the screen opens, so the contact is there when the sheet first looks for
    // matches.
    contacts.push_back({QStringLiteral("c1"), QStringLiteral("Ada Answers"), QStringLiteral("+1 212-555-0101"), std::nullopt,
                        std::nullopt});
    openScreen(420, 800);
    MobileDialPadSheet* sheet = openDialPad();
    // "21" is too short to look up. "212" is found inside +1 212-555-0101 and shows the name, and
    // "2129" fits no contact, so the line goes away again.
    sheet->_digit(QStringLiteral("2"));
    sheet->_digit(QStringLiteral("1"));
    settle();
    EXPECT_FALSE(sheet->contactLine()->isVisibleTo(sheet));
    sheet->_digit(QStringLiteral("2"));
    settle();
    EXPECT_TRUE(sheet->contactLine()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->contactLine()->text(), QStringLiteral("Ada Answers"));
    sheet->_digit(QStringLiteral("9"));
    settle();
    EXPECT_FALSE(sheet->contactLine()->isVisibleTo(sheet));
}

TEST_F(PhoneLayoutTest, NumberMatchesKeepContactsWhoseNumbersHoldTheDigits) {
    std::vector<Contact> contacts;
    // Has the digits 555 in its name but no number at all, so it must not match.
    contacts.push_back({QStringLiteral("a"), QStringLiteral("Name 555 only"), std::nullopt, std::nullopt, std::nullopt});
    // Builds eight contacts, (212) 555-0100 to (212) 555-0107. Stripped of punctuation, each holds
    // 2125550, yet the result stops at six and keeps the input order, beginning with id "0".
    for (int i = 0; i < 8; ++i) {
        contacts.push_back({QString::number(i), QStringLiteral("C%1").arg(i), std::nullopt,
                            QStringLiteral("(212) 555-01%1").arg(i, 2, 10, QLatin1Char('0')), std::nullopt});
    }
    const std::vector<Contact> matches = numberMatches(QStringLiteral("2125550"), contacts);
    ASSERT_EQ(matches.size(), 6u);
    EXPECT_EQ(matches.front().id, QStringLiteral("0"));
    EXPECT_TRUE(numberMatches(QStringLiteral("999"), contacts).empty());
}

TEST_F(PhoneLayoutTest, InCallViewControlsAndLoudspeakerOffWhenItGoes) {
    openScreen(420, 800);
    setState(test::softphoneState(SoftphoneStatus::registered, CallState::connecting, true));
    MobileActiveCall* view = home()->inCallView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("Dialing..."));
    EXPECT_FALSE(view->control(1)->isEnabled());  // Hold waits for the answer
    EXPECT_FALSE(view->control(2)->isEnabled());  // Add call is not offered

    setState(test::softphoneState(SoftphoneStatus::registered, CallState::active));
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("02:00"));
    view->control(4)->click();
    EXPECT_EQ(softphone().mutes, 1);
    EXPECT_EQ(view->speakerButton()->toolTip(), QStringLiteral("Turn on loudspeaker"));
    view->_toggleSpeaker();
    settle();
    EXPECT_TRUE(view->isSpeakerOn());
    EXPECT_EQ(view->speakerButton()->toolTip(), QStringLiteral("Turn off loudspeaker"));

    // Nobody switches the loudspeaker off here. Ending the call takes the view away, and that
    // alone must send the `false` recorded after the `true`. `view` must not be used after this
    // point.
    setState(test::softphoneState(SoftphoneStatus::registered, CallState::done));
    EXPECT_EQ(home()->inCallView(), nullptr);
    EXPECT_EQ(softphone().speakerCalls, (std::vector<bool>{true, false}));
}

}  // namespace
