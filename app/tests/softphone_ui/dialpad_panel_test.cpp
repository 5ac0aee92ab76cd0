/*
 * Drives the dial pad inside the softphone overlay and checks the texts it shows, whether it can
 * call, and what reaches the fixture's softphone, which records each dial and can be told to fail.
 * The tests open the pad through open(), act on its input, its buttons or the clipboard, and read
 * the result from the widgets and the provider that says whether the pad is open. Work that
 * finishes later, such as a dial or a rebuild, needs settle() before it is checked.
 */
#include "softphone_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/softphone/application/caller_id_options_provider.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/calling_keypad.h"
#include "shared/widgets/app_dropdown.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;

// May open the pad several times in one test: the sign-in and the overlay are made on the first
// call and kept. The status is set before the pad opens. A pad is gone once it closes, so a test
// that reopens it must use the newly returned pointer.
class DialpadPanelTest : public SoftphoneUiFixture {
protected:
    DialpadPanel* open(SoftphoneStatus status = SoftphoneStatus::registered) {
        if (!overlay) {
            signIn();
            showOverlay(1100);
        }
        setState({.status = status});
        container->notifier(dialpadOpenProvider).set(true);
        settle();
        return overlay->dialpad();
    }
};

TEST_F(DialpadPanelTest, TypingKeysPasteAndBackspaceDriveTargetAndCallButton) {
    DialpadPanel* pad = open();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("No number yet")));
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("--")));
    EXPECT_FALSE(pad->callButton()->isEnabled());
    // Blanks alone count as no number, just like an empty field.
    pad->input()->setText(QStringLiteral("   "));
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("No number yet")));
    EXPECT_FALSE(pad->callButton()->isEnabled());

    pad->input()->clear();
    // Eleven digits go in, 21255501019, and Backspace takes the 9 off again. That leaves the ten
    // digits 2125550101, enough to be shown as (212) 555-0101 and called without a country code.
    for (const char* key : {"2", "1", "2", "5", "5", "5", "0", "1", "0", "1", "9"}) {
        button(pad, QString::fromLatin1(key))->click();
    }
    button(pad, QStringLiteral("Backspace"))->click();
    EXPECT_EQ(pad->input()->text(), QStringLiteral("2125550101"));
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("(212) 555-0101")));
    EXPECT_TRUE(pad->callButton()->isEnabled());

    // The blanks and the line end around the number go, while the spaces inside it stay as they
    // were copied.
    QApplication::clipboard()->setText(QStringLiteral("  +1 212 555 0103 \n"));
    button(pad, QStringLiteral("Paste"))->click();
    EXPECT_EQ(pad->input()->text(), QStringLiteral("+1 212 555 0103"));
    // The field still holds the earlier paste, so a blank clipboard that cleared or replaced it
    // would show.
    QApplication::clipboard()->setText(QStringLiteral("  "));
    button(pad, QStringLiteral("Paste"))->click();
    EXPECT_EQ(pad->input()->text(), QStringLiteral("+1 212 555 0103")) << "nothing to paste changes nothing";

    button(pad, QStringLiteral("Back"))->click();
    EXPECT_FALSE(container->read(dialpadOpenProvider));
}

// International numbers: a "+" typed first or held on "0" stays, and a pasted number keeps its "+"
// without the note copied after it.
TEST_F(DialpadPanelTest, PlusOfAnInternationalNumberIsKeptTypedHeldOrPasted) {
    DialpadPanel* pad = open();
    pad->input()->setFocus();
    // Real key events, so the "+" passes through the input's own key handling, which setText()
    // would go round.
    QTest::keyClicks(pad->input(), QStringLiteral("+4420"));
    EXPECT_EQ(pad->input()->text(), QStringLiteral("+4420"));

    pad->input()->clear();
    QWidget* zero = pad->findChild<CallingKeypad*>()->key(QStringLiteral("0"));
    ASSERT_NE(zero, nullptr);
    QTest::mousePress(zero, Qt::LeftButton);
    // The hold is measured on the fixture's clock, so it has to move between press and release.
    // The release must then add nothing: if it also counted as a tap, the field would read "+040"
    // instead of "+40".
    advance(std::chrono::milliseconds(600));
    QTest::mouseRelease(zero, Qt::LeftButton);
    button(pad, QStringLiteral("4"))->click();
    button(pad, QStringLiteral("0"))->click();
    EXPECT_EQ(pad->input()->text(), QStringLiteral("+40")) << "a hold gives \"+\", a tap \"0\"";

    // The note ends in a digit on purpose: the 7 must not be joined to the number. The field keeps
    // the number's spaces while the target line shows it without them.
    QApplication::clipboard()->setText(QStringLiteral("+63 917 123 4567  evenings after 7"));
    button(pad, QStringLiteral("Paste"))->click();
    EXPECT_EQ(pad->input()->text(), QStringLiteral("+63 917 123 4567"));
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("+639171234567")));
}

TEST_F(DialpadPanelTest, TypedNumberFindsTheContactByAnyOfItsNumbers) {
    // The three contacts differ in where the number sits and whether there is a name: k0 and k2
    // have it in the first number field, k1 in the last, and k2 has an empty name.
    contacts = {{QStringLiteral("k0"), QStringLiteral("Ben Busy"), QStringLiteral("+12125550102"), std::nullopt, std::nullopt},
                {QStringLiteral("k1"), QStringLiteral("Olga Outbound"), std::nullopt, std::nullopt, QStringLiteral("+12125550107")},
                {QStringLiteral("k2"), QString(), QStringLiteral("+12125550108"), std::nullopt, std::nullopt}};
    DialpadPanel* pad = open();
    // Ten digits find a contact stored with +1 in front. The contact without a name is shown by
    // its formatted number, with no initials. Seven digits find nobody, although k1's number ends
    // in them, and stay as typed.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("(212) 555-0107"), QStringLiteral("Olga Outbound"), QStringLiteral("OO")},
        {QStringLiteral("2125550108"), QStringLiteral("(212) 555-0108"), QString()},
        {QStringLiteral("555-0107"), QStringLiteral("555-0107"), QString()},
    };
    for (const auto& [typed, first, initials] : cases) {
        pad->input()->setText(typed);
        const QStringList texts = visibleTexts(pad);
        EXPECT_TRUE(texts.contains(first)) << typed.toStdString() << ": " << texts.join(QLatin1Char('|')).toStdString();
        if (!initials.isEmpty()) {
            // A contact's name does not replace the number, which is still shown formatted.
            EXPECT_TRUE(texts.contains(initials));
            EXPECT_TRUE(texts.contains(QStringLiteral("(212) 555-0107")));
        }
    }
}

TEST_F(DialpadPanelTest, NotRegisteredShowsTheNoticeAndCannotCall) {
    DialpadPanel* pad = open(SoftphoneStatus::connecting);
    // The same number can be called when the softphone is registered, so the disabled button is
    // due to the status alone.
    pad->input()->setText(QStringLiteral("2125550101"));
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("Softphone not registered -- a call cannot be placed yet.")));
    EXPECT_FALSE(pad->callButton()->isEnabled());
}

TEST_F(DialpadPanelTest, DialClosesThePadOnSuccessAndToastsAFailure) {
    DialpadPanel* pad = open();
    // The failure must leave the pad ready for another try: still open, the text kept and no
    // longer busy.
    softphone->dialFailure = AppFailure(QStringLiteral("That does not look like a dialable number."));
    pad->input()->setText(QStringLiteral("12"));
    pad->callButton()->click();
    settle();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(visibleTexts(toasts().front()).contains(QStringLiteral("That does not look like a dialable number.")));
    EXPECT_EQ(pad->input()->text(), QStringLiteral("12"));
    EXPECT_FALSE(pad->isBusy());

    softphone->dialFailure.reset();
    // The blanks around the number are gone by the time it is dialled.
    pad->input()->setText(QStringLiteral(" 2125550101 "));
    pad->callButton()->click();
    settle();
    // The refused attempt was recorded too, hence two.
    ASSERT_EQ(softphone->dialled.size(), 2u);
    EXPECT_EQ(softphone->dialled.back().first, QStringLiteral("2125550101"));
    EXPECT_EQ(softphone->dialled.back().second, std::nullopt) << "the default caller ID";
    EXPECT_FALSE(container->read(dialpadOpenProvider));
    EXPECT_EQ(overlay->dialpad(), nullptr);
}

TEST_F(DialpadPanelTest, CallerIdChoices) {
    DialpadPanel* pad = open();
    EXPECT_TRUE(visibleTexts(pad).contains(QStringLiteral("No caller ID assigned")));
    // Closed first, so that the second open() builds a new pad with the new choices.
    container->notifier(dialpadOpenProvider).set(false);

    callerIds = {{QStringLiteral("n1"), QStringLiteral("Main line"), QStringLiteral("+12125550111")},
                 {QStringLiteral("n2"), std::nullopt, QStringLiteral("+12125550110")}};
    // Changing the fixture's list is not enough: the provider has to be told to read it again.
    container->invalidate(callerIdOptionsProvider);
    pad = open();
    ASSERT_NE(pad->callerIdDropdown(), nullptr);
    QComboBox* combo = pad->callerIdDropdown()->combo();
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) {
        entries << combo->itemText(i);
    }
    // A named line shows its label, two spaces and the number; a line without a label shows just
    // the number. The default comes first, which puts the second line at index 2.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Default caller ID"), QStringLiteral("Main line  (212) 555-0111"),
                                    QStringLiteral("(212) 555-0110")}));
    combo->setCurrentIndex(2);
    pad->input()->setText(QStringLiteral("2125550101"));
    pad->callButton()->click();
    settle();
    ASSERT_EQ(softphone->dialled.size(), 1u);
    // The list shows the number formatted, but the dial gets it as stored, with +1.
    EXPECT_EQ(softphone->dialled.back().second, QStringLiteral("+12125550110"));
}

}  // namespace
