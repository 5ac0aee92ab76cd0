/*
 * Exercises the two places where a text message is written: the composer under a conversation and
 * the dialog for a new message. Tests type into the widgets, press their buttons and compare the
 * JSON that reached the backend, the toast and the state left behind. The rows, the send reply,
 * the unreachable paths and the picker's answers belong to the fixture and must be set before the
 * step that reads them. Time moves only where a test advances the manual clock. Both places share
 * the length limit and the rule on leftover placeholders, but the composer explains a leftover
 * when Send is pressed, while the dialog disables Send.
 */
#include "sms_ui_fixture.h"

#include "core/notifications/toast_host.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/message_composer.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/sms_length_line.h"
#include "features/sms/presentation/sendable_numbers_provider.h"
#include "features/sms/presentation/template_picker_dialog.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace zelmo;

namespace {

class MessageComposerTest : public test::SmsUiFixture {
protected:
    MessageComposerTest() { start(); }

    // The defaults give a conversation that can be sent in, with a recipient, a sending number and
    // no opt-out.
    MessageComposer* composer(bool optedOut = false, std::optional<QString> to = QStringLiteral("+14155552671")) {
        auto* box = new MessageComposer(*container, std::move(to), QStringLiteral("+12125550111"), optedOut);
        show(box, 700, 200);
        settle();
        return box;
    }

    void send(MessageComposer* box, const QString& text) {
        // Replaces whatever the box held. If the text leaves Send disabled, the click does nothing
        // and no message is recorded.
        box->textEdit()->setPlainText(text);
        box->sendButton()->click();
        settle();
    }
};

TEST_F(MessageComposerTest, SendsTheTextAsTypedOnlyWhenThereIsSomeText) {
    MessageComposer* box = composer();
    // Spaces and line breaks alone do not count as text.
    box->textEdit()->setPlainText(QStringLiteral("  \n \n "));
    EXPECT_FALSE(box->sendButton()->isEnabled());
    send(box, QStringLiteral("See you at 3  "));
    ASSERT_EQ(sentMessages().size(), 1u);
    // The two trailing spaces are sent as typed. The whole object is compared, so an extra field
    // such as scheduled_for would fail here.
    EXPECT_EQ(sentMessages()[0],
              Json::parse(R"({"to": "+14155552671", "from_number": "+12125550111", "body": "See you at 3  "})"));
    EXPECT_EQ(box->textEdit()->toPlainText(), "") << "sent: the box empties";
    EXPECT_EQ(toastText(), "") << "no success toast: the message shows up in the conversation";
}

// The box empties once sent, and Send goes grey with it: the keys stay in the text box, never passed
// to the next field of the window (the dial pad's number, where typing would light Call).
// The line under the box counts as the server counts, and past ten segments says what the server
// would answer, before Send, which stays grey.
TEST_F(MessageComposerTest, TheLengthLineCountsAsTheServerAndRefusesPastTenSegments) {
    MessageComposer* box = composer();
    // Ends in an open bracket; the cases add the counts and the closing one.
    const QString tooLong = QStringLiteral("The message is longer than 10 SMS segments.  (");
    // Unicode parts hold 67 units, so 670 fill exactly ten and 671 start an eleventh. Plain parts
    // hold 153, so ten hold 1530. The euro sign takes two places in the GSM alphabet, so 1529
    // letters and one euro are shown as 1530 characters but need 1531 places, which is 11
    // segments. An emoji is two UTF-16 units and makes the whole text unicode, so 669 letters and
    // one emoji count as 671.
    const struct {
        QString body;
        QString line;
        bool canSend;
    } cases[] = {
        {QStringLiteral("Hi"), QStringLiteral("2 chars  -  1 segment"), true},
        {QString(161, u'a'), QStringLiteral("161 chars  -  2 segments"), true},
        {QString(670, u'ж'), QStringLiteral("670 chars  -  10 segments  -  unicode"), true},
        {QString(671, u'ж'), tooLong + QStringLiteral("671 chars  -  11 segments  -  unicode)"), false},
        {QString(1529, u'a') + QStringLiteral(u"€"), tooLong + QStringLiteral("1530 chars  -  11 segments)"), false},
        {QString(669, u'a') + QStringLiteral(u"\U0001F600"), tooLong + QStringLiteral("671 chars  -  11 segments  -  unicode)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Nothing is settled between the change and the checks: the line and the button follow the
        // text at once.
        box->textEdit()->setPlainText(c.body);
        EXPECT_FALSE(box->lengthLine()->isHidden());
        EXPECT_EQ(box->lengthLine()->text(), c.line);
        EXPECT_EQ(box->lengthLine()->tooLong(), !c.canSend);
        EXPECT_EQ(box->sendButton()->isEnabled(), c.canSend);
    }
    // The box still holds the last case, which is over the limit, so the click must have no
    // effect.
    box->sendButton()->click();
    settle();
    EXPECT_TRUE(sentMessages().empty());
    box->textEdit()->clear();
    // An empty box shows no count at all.
    EXPECT_TRUE(box->lengthLine()->isHidden());
}

TEST_F(MessageComposerTest, SendingKeepsTheKeysInTheTextBox) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Built by hand and not through composer(), because it has to share a window with a second
    // field that could take the focus.
    auto* box = new MessageComposer(*container, QStringLiteral("+14155552671"), QStringLiteral("+12125550111"), false);
    auto* nextField = new QLineEdit;
    column->addWidget(box);
    column->addWidget(nextField);
    show(page, 700, 260);
    // Keyboard focus is only given out in an active window; without this the hasFocus checks would
    // say nothing.
    window->activateWindow();
    settle();
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Tab and Space" : "a click");
        box->textEdit()->setFocus();
        QTest::keyClicks(box->textEdit(), QStringLiteral("On my way"));
        if (byKeyboard) {
            // Puts the keys on Send, as Tab would. Qt moves the focus on when a focused widget is
            // disabled, so this is the way in which nextField could end up with it.
            box->sendButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box->sendButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(box->sendButton(), Qt::LeftButton);
        }
        settle();
        // An empty box is the sign that the message went out.
        EXPECT_EQ(box->textEdit()->toPlainText(), QString()) << "not sent";
        // Holds on both rounds, so the second one starts from the state the first one left.
        EXPECT_TRUE(box->textEdit()->hasFocus());
        EXPECT_FALSE(nextField->hasFocus());
    }
}

TEST_F(MessageComposerTest, EachReplyGivesItsNotice) {
    // No kind means no toast. The box is emptied when the reply counts a message as sent or
    // scheduled, even with a warning beside it. A blocked, empty or refused reply keeps the text,
    // so it can be changed and sent again. A block without a reason gets a general sentence, and a
    // reply that counts nothing is treated as a failure although its status is 200.
    const struct {
        const char* name;
        std::pair<int, Json> reply;
        std::optional<ToastKind> kind;
        const char* toast;
        bool emptied;
    } cases[] = {
        {"scheduled", {200, Json{{"scheduled", 1}}}, std::nullopt, "", true},
        {"sent with a warning",
         {200, Json{{"sent", 1}, {"warning", "Quiet hours start soon"}}},
         ToastKind::warning,
         "Quiet hours start soon",
         true},
        {"blocked with a reason",
         {200,
          Json::parse(
              R"({"sent": 0, "blocked": 1, "results": [{"status": "blocked", "reason": "Opted out of text messages"}]})")},
         ToastKind::warning,
         "Opted out of text messages",
         false},
        {"blocked without a reason",
         {200, Json{{"blocked", 1}, {"results", Json::array()}}},
         ToastKind::warning,
         "The message was blocked before sending.",
         false},
        {"nothing at all", {200, Json::object()}, ToastKind::error, "The message could not be sent.", false},
        {"refused",
         {400, Json{{"error", "Message is longer than 10 segments."}}},
         ToastKind::error,
         "Message is longer than 10 segments.",
         false},
    };
    for (const auto& c : cases) {
        MessageComposer* box = composer();
        // Set after the composer is up and before the press, which is when the reply is used.
        sendReply = c.reply;
        send(box, QStringLiteral("Hello"));
        EXPECT_EQ(toastKind(), c.kind) << c.name;
        EXPECT_EQ(toastText(), c.toast) << c.name;
        EXPECT_EQ(box->textEdit()->toPlainText().isEmpty(), c.emptied) << c.name;
        EXPECT_FALSE(box->isSending()) << c.name;
        // Send is enabled exactly when text is left: an emptied box has nothing to send, and a
        // kept text can go again.
        EXPECT_TRUE(box->sendButton()->isEnabled() != c.emptied) << c.name;
        closeScreen();
        // Moves past the toast's lifetime, so the next case cannot read this one's toast.
        clock.advance(ToastHost::kDuration + std::chrono::seconds(1));
        settle();
    }
}

TEST_F(MessageComposerTest, TemplatesWaitForTheListAndOfferOnlyActiveOnes) {
    // The first row has no is_active and is still offered, so an absent flag counts as active.
    templateRows = Json::array(
        {Json{{"id", "a"}, {"name", "Reminder"}, {"body", "Hi {{first_name}}, see you {{appointment_date}}"}},
         Json{{"id", "b"}, {"name", "Old"}, {"body", "x"}, {"is_active", false}}});
    MessageComposer* box = composer();
    transport->clock = &clock;
    // From here an answer arrives only after the test has moved the clock on by five seconds.
    transport->latency = std::chrono::seconds(5);
    // The first press comes while the list is still on its way: the picker waits for it.
    box->templateButton()->click();
    settle();
    // A list still on its way is not an empty list: there is neither a picker nor a notice yet.
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(window->findChild<TemplatePickerDialog*>(), nullptr);

    // Typed during the wait, to show that the chosen template replaces a draft and is not added to
    // it.
    box->textEdit()->setPlainText(QStringLiteral("draft"));
    // Exactly the latency, which is enough for the list to arrive and the waiting press to open
    // the picker.
    clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(toastText(), "");
    auto* dialog = box->findChild<TemplatePickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Only the active row is offered, so index 0 below is "Reminder".
    ASSERT_EQ(dialog->templates().size(), 1u);
    dialog->choose(0);
    settle();
    EXPECT_EQ(box->textEdit()->toPlainText(), "Hi {{first_name}}, see you {{appointment_date}}")
        << "replaces; the fixture's conversation has no contact name to fill in";

    // A press while the list is read again waits for the new list; only when that has no active
    // template does the picker say so.
    templateRows = Json::array({Json{{"id", "b"}, {"name", "Old"}, {"body", "x"}, {"is_active", false}}});
    // Comes after the change of rows, so the new read brings the inactive one alone.
    container->invalidate(smsTemplatesProvider);
    box->templateButton()->click();
    settle();
    // The old list had an active template, yet no picker or notice may rest on it while the new
    // one is awaited.
    EXPECT_EQ(toastText(), "");
    clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(toastText(), "No active templates to choose from.");
}

// A template's merge fields are filled from the conversation when it is put in; a text still holding
// a placeholder names it and is not sent.
TEST_F(MessageComposerTest, ATemplateIsFilledFromTheConversationAndALeftOverPlaceholderIsNotSent) {
    // The second template writes one key with spaces inside the braces, and uses a date that the
    // conversation cannot supply.
    templateRows = Json::array(
        {Json{{"id", "m"}, {"name", "Missed you"}, {"body", "Hi {{first_name}}, sorry we missed you today. {{company_name}}"}},
         Json{{"id", "r"}, {"name", "Reminder"}, {"body", "{{ customer_name }}: see you {{appointment_date}}. {{company_name}}"}}});
    MessageComposer* box = composer();
    // The name comes in capitals and is put in with normal casing: "Mary" as the first name and
    // "Mary O'Neil" as the full name.
    box->setConversation(QStringLiteral("+14155552671"), QStringLiteral("+12125550111"), false, QStringLiteral("MARY O'NEIL"));
    const auto putIn = [&](int index) {
        box->templateButton()->click();
        settle();
        auto* dialog = box->findChild<TemplatePickerDialog*>();
        // A failed ASSERT leaves only this lambda; the test itself goes on with the lines after
        // putIn().
        ASSERT_NE(dialog, nullptr);
        dialog->choose(index);
        settle();
    };

    putIn(0);
    EXPECT_EQ(box->textEdit()->toPlainText(), "Hi Mary, sorry we missed you today. Zelmo Call Center");
    EXPECT_TRUE(box->leftOverLine()->isHidden());
    box->sendButton()->click();
    settle();
    ASSERT_EQ(sentMessages().size(), 1u);
    // What is sent is the filled text, not the template's own.
    EXPECT_EQ(sentMessages()[0]["body"], "Hi Mary, sorry we missed you today. Zelmo Call Center");

    putIn(1);
    const QString left = QStringLiteral("Fill in or remove before sending: {{appointment_date}}");
    // The name and the company are filled, while the date has no source and stays as written.
    EXPECT_EQ(box->textEdit()->toPlainText(), "Mary O'Neil: see you {{appointment_date}}. Zelmo Call Center");
    EXPECT_FALSE(box->leftOverLine()->isHidden());
    EXPECT_EQ(box->leftOverLabel()->text(), left);
    // Send stays enabled here, so that pressing it can explain with a toast why nothing goes out.
    EXPECT_TRUE(box->sendButton()->isEnabled());
    box->sendButton()->click();
    settle();
    // Still the one message from the first template.
    EXPECT_EQ(sentMessages().size(), 1u) << "refused before asking the server";
    EXPECT_EQ(toastKind(), ToastKind::warning);
    EXPECT_EQ(toastText(), left);
    // Filling in the last placeholder by hand hides the line at once.
    box->textEdit()->setPlainText(box->textEdit()->toPlainText().replace(QStringLiteral("{{appointment_date}}"), "Friday"));
    EXPECT_TRUE(box->leftOverLine()->isHidden());

    // Without a contact name or a readable company name, those placeholders stay and are named.
    box->textEdit()->clear();
    box->setConversation(QStringLiteral("+14155552671"), QStringLiteral("+12125550111"), false, std::nullopt);
    // Makes the request for the company name fail, so that key has no value either.
    unreachable << QStringLiteral("/rpc/company_name");
    putIn(0);
    EXPECT_EQ(box->textEdit()->toPlainText(), "Hi {{first_name}}, sorry we missed you today. {{company_name}}");
    // Both keys are named, in the order in which the text has them.
    EXPECT_EQ(box->leftOverLabel()->text(), "Fill in or remove before sending: {{first_name}}, {{company_name}}");
}

TEST_F(MessageComposerTest, SchedulingAsksForADayAndATimeAhead) {
    // The schedule is picked in local time, so the test sets its own zone. tzset() makes the C
    // library read TZ again.
    setenv("TZ", "Asia/Manila", 1);
    tzset();
    MessageComposer* box = composer();
    // Now is 23:00 on 5 March in Manila (15:00 UTC).
    picker->dates = {QDate(2026, 3, 5)};
    // The picker hands out these prepared answers in place of a user's choice and records what it
    // was asked.
    picker->times = {QTime(22, 30)};
    box->scheduleButton()->click();
    settle();
    ASSERT_EQ(picker->dateQuestions.size(), 1u);
    EXPECT_EQ(picker->dateQuestions[0].help, "Send on");
    EXPECT_EQ(picker->dateQuestions[0].first, QDate(2026, 3, 5));
    EXPECT_EQ(picker->dateQuestions[0].initial, QDate(2026, 3, 5));
    // 26 days are left in March after the 5th, then 30 in April and 31 in May make 87, and 3 more
    // reach 3 June.
    EXPECT_EQ(picker->dateQuestions[0].last, QDate(2026, 6, 3)) << "90 days ahead";
    ASSERT_EQ(picker->timeQuestions.size(), 1u);
    // One hour after 23:00 is midnight, so the suggested time wraps around to 00:00.
    EXPECT_EQ(picker->timeQuestions[0], std::pair(QStringLiteral("Send at"), QTime(0, 0))) << "an hour from now";
    // 22:30 on 5 March is half an hour before now, so it is refused and no schedule is set.
    EXPECT_EQ(toastText(), "That time has already passed.");
    EXPECT_FALSE(box->scheduledFor());

    picker->dates = {QDate(2026, 3, 7)};
    picker->times = {QTime(14, 30)};
    box->scheduleButton()->click();
    settle();
    ASSERT_TRUE(box->scheduledFor());
    EXPECT_TRUE(box->scheduleLine()->isVisibleTo(box));
    // Only the start is compared; how the time is written is left open.
    EXPECT_TRUE(box->scheduleLabel()->text().startsWith("Scheduled for 3/7 at "))
        << box->scheduleLabel()->text().toStdString();
    EXPECT_EQ(box->sendIconName(), "schedule_send");

    // A past time leaves the schedule as it was; "Send now instead" clears it.
    picker->dates = {QDate(2026, 3, 5)};
    // 08:00 on 5 March is also past, but this time there is a schedule that has to survive.
    picker->times = {QTime(8, 0)};
    box->scheduleButton()->click();
    settle();
    // Manila is eight hours ahead of UTC, so 14:30 there is 06:30 UTC on the same day.
    EXPECT_EQ(box->scheduledFor()->toUTC(), QDateTime(QDate(2026, 3, 7), QTime(6, 30), Qt::UTC));
    send(box, QStringLiteral("Later"));
    // The backend gets the moment in UTC, whatever zone it was picked in.
    EXPECT_EQ(sentMessages().back()["scheduled_for"], "2026-03-07T06:30:00Z");
    EXPECT_FALSE(box->scheduledFor()) << "a sent schedule is cleared";

    picker->dates = {QDate(2026, 3, 8)};
    picker->times = {QTime(9, 0)};
    box->scheduleButton()->click();
    settle();
    box->sendNowButton()->click();
    EXPECT_FALSE(box->scheduledFor());
    EXPECT_FALSE(box->scheduleLine()->isVisibleTo(box));
    EXPECT_EQ(box->sendIconName(), "send");
    // TZ belongs to the whole process, so tests that run later would otherwise also see Manila
    // time.
    unsetenv("TZ");
    tzset();
}

// Opens the new message dialog over an empty page and keeps what it answers. The constructor gives
// one number assigned to the signed-in user and one assigned to nobody, and both can be chosen as
// the sender.
class NewMessageDialogTest : public test::SmsUiFixture {
protected:
    NewMessageDialogTest() {
        numberRows = Json::array({Json{{"phone_number", "+12125550111"}, {"assigned_user_id", kOwnId.toStdString()}},
                                  Json{{"phone_number", "+12125550100"}, {"assigned_user_id", nullptr}}});
        start();
        page = new QWidget;
        show(page, 1000, 700);
    }

    NewMessageDialog* openDialog(std::optional<QString> number = std::nullopt) {
        // The callback runs when the dialog ends, so answered stays unset for as long as it is
        // open.
        NewMessageDialog::show(page, *container, std::move(number)).then([this](std::optional<bool> answer) {
            answered = answer;
        });
        settle();
        return page->findChild<NewMessageDialog*>();
    }

    QWidget* page;
    // The outer optional tells whether the dialog has ended, the inner one is the answer it ended
    // with: true after a send, false after Cancel.
    std::optional<std::optional<bool>> answered;
};

TEST_F(NewMessageDialogTest, TheNumberHintDecidesWhereItGoes) {
    NewMessageDialog* dialog = openDialog();
    // The message is filled in first, so in the cases below the number alone decides whether Send
    // is enabled.
    dialog->messageEdit()->setPlainText(QStringLiteral("Hi"));
    const struct {
        const char* typed;
        const char* hint;
        bool canSend;
    } cases[] = {{"", "", false},
                 {"415 555 2671", "Will send to +14155552671", true},
                 {"call me", "Not a dialable number", false}};
    for (const auto& c : cases) {
        // Ten digits without a country code are read as a number with +1 in front. An empty field
        // gets no complaint, but it cannot be sent to either.
        dialog->toField()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->toField()->helper(), c.hint) << c.typed;
        EXPECT_EQ(dialog->sendButton()->isEnabled(), c.canSend) << c.typed;
    }
    dialog->toField()->setText(QStringLiteral("415 555 2671"));
    dialog->sendButton()->click();
    settle();
    // The message goes to the number from the hint, not to the text as typed.
    EXPECT_EQ(sentMessages().back(),
              Json::parse(R"({"to": "+14155552671", "from_number": "+12125550111", "body": "Hi"})"));
    EXPECT_EQ(answered, std::optional<std::optional<bool>>(true));
}

TEST_F(NewMessageDialogTest, ALeftOverPlaceholderOfAnyShapeIsNamedAndNotSent) {
    NewMessageDialog* dialog = openDialog(QStringLiteral("+14155552671"));
    dialog->messageEdit()->setPlainText(QStringLiteral("Hi {{first name}}, {{}}"));
    EXPECT_FALSE(dialog->leftOverLabel()->isHidden());
    EXPECT_EQ(dialog->leftOverLabel()->text(), QStringLiteral("Fill in or remove before sending: {{first name}}, {{}}"));
    // Unlike the composer, the dialog disables Send while a placeholder is left.
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    // Single braces are ordinary text.
    dialog->messageEdit()->setPlainText(QStringLiteral("Hi {Mary}"));
    EXPECT_TRUE(dialog->leftOverLabel()->isHidden());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
}

TEST_F(NewMessageDialogTest, ATextPastTenSegmentsCannotBeSent) {
    NewMessageDialog* dialog = openDialog(QStringLiteral("+14155552671"));
    // Unicode parts hold 67 characters, so 10 x 67 = 670 is the longest such text and one more is
    // refused.
    dialog->messageEdit()->setPlainText(QString(671, u'ж'));
    EXPECT_EQ(dialog->lengthLine()->text(),
              QStringLiteral("The message is longer than 10 SMS segments.  (671 chars  -  11 segments  -  unicode)"));
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    dialog->messageEdit()->setPlainText(QString(670, u'ж'));
    EXPECT_EQ(dialog->lengthLine()->text(), QStringLiteral("670 chars  -  10 segments  -  unicode"));
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
}

TEST_F(NewMessageDialogTest, SenderStates) {
    // The first case copies the constructor's rows before the loop overwrites numberRows. The
    // second has a number assigned to someone else, which is not offered.
    const struct {
        const char* name;
        Json numbers;
        bool fails;
        const char* shown;  // what the sender area shows
    } cases[] = {
        {"numbers", numberRows, false, "from"},
        {"none", Json::array({Json{{"phone_number", "+12125550110"}, {"assigned_user_id", "someone-else"}}}), false,
         "none"},
        {"failed", Json::array(), true, "error"},
    };
    for (const auto& c : cases) {
        numberRows = c.numbers;
        unreachable = c.fails ? QStringList{QStringLiteral("/phone_numbers")} : QStringList{};
        // Comes after the rows and the unreachable path are set, since the new read uses both.
        container->invalidate(_sendableNumbersProvider(kOwnId));
        NewMessageDialog* dialog = openDialog(QStringLiteral("+14155552671"));
        QWidget* shown = dialog->senderArea()->currentWidget();
        // Only the menu's presence is checked: it shows for "from" and for neither of the other
        // two.
        EXPECT_EQ(shown == dialog->fromMenu(), QString::fromLatin1(c.shown) == "from") << c.name;
        dialog->messageEdit()->setPlainText(QStringLiteral("Hello"));
        dialog->sendButton()->click();
        settle();
        const Json body = sentMessages().back();
        // Without a usable number the message still goes out, just without a from_number.
        EXPECT_EQ(body.contains("from_number"), QString::fromLatin1(c.shown) == "from")
            << c.name << ": a sender is not required";
        if (body.contains("from_number")) {
            EXPECT_EQ(body["from_number"], "+12125550111") << "the first number is chosen";
        }
    }
}

TEST_F(NewMessageDialogTest, TheChosenSenderIsTheDialogsOwnThroughReloadsAndAFailedOne) {
    NewMessageDialog* dialog = openDialog(QStringLiteral("+14155552671"));
    // Entry 1 is the unassigned number. Entry 0 would be chosen anyway, so picking it would prove
    // nothing.
    choose(dialog->fromMenu(), 1);
    ASSERT_EQ(dialog->chosenSender(), QStringLiteral("+12125550100"));

    const auto reload = [&](bool fails) {
        unreachable = fails ? QStringList{QStringLiteral("/phone_numbers")} : QStringList{};
        container->invalidate(_sendableNumbersProvider(kOwnId));
        // Checked before settling, while the new list has not been taken in yet.
        EXPECT_EQ(dialog->chosenSender(), QStringLiteral("+12125550100")) << "while reloading";
        settle();
    };
    // A good reload, a failed one and a good one again: the choice must outlive each of them.
    reload(false);
    reload(true);
    EXPECT_EQ(dialog->senderArea()->currentWidget(), dialog->fromMenu()) << "a failed reload keeps the numbers";
    reload(false);
    dialog->messageEdit()->setPlainText(QStringLiteral("Hello"));
    dialog->sendButton()->click();
    settle();
    // Sending uses the kept choice and does not fall back to the first number.
    EXPECT_EQ(sentMessages().back()["from_number"], "+12125550100");
}

TEST_F(NewMessageDialogTest, ABlockedSendKeepsTheDialogOpen) {
    // The reply counts one scheduled and one blocked message; the block decides, so this is not
    // taken as a success.
    sendReply = {
        200,
        Json::parse(
            R"({"sent": 0, "scheduled": 1, "blocked": 1, "results": [{"status": "blocked", "reason": "On the Do Not Call list"}]})")};
    NewMessageDialog* dialog = openDialog(QStringLiteral("+14155552671"));
    dialog->messageEdit()->setPlainText(QStringLiteral("Hello"));
    dialog->sendButton()->click();
    settle();
    EXPECT_EQ(toastText(), "On the Do Not Call list");
    EXPECT_TRUE(dialog->isVisible());
    // Number and text are both kept, so the user can change them and press Send again.
    EXPECT_EQ(dialog->toField()->text(), "+14155552671");
    EXPECT_EQ(dialog->messageEdit()->toPlainText(), "Hello");
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    // Unset on the outside: the dialog has given no answer yet.
    EXPECT_FALSE(answered);

    dialog->cancelButton()->click();
    settle();
    // Cancel gives a definite false, which is not the same as ending without an answer.
    EXPECT_EQ(answered, std::optional<std::optional<bool>>(false));
}

}  // namespace
