/*
 * Takes the messaging pages through a series of states and saves a picture of each. The
 * constructor prepares four conversations and starts the container, so a test body begins signed
 * in and ready to open a page. A test then changes rows, selection, width or theme and calls
 * save(), which settles the page before drawing it. Such changes stay in force until they are
 * changed again, so a picture depends on the steps before it and their order matters.
 */
#include "../widgets/ui_shot.h"
#include "sms_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/sms/presentation/conversation_pane.h"
#include "features/sms/presentation/message_composer.h"
#include "features/sms/presentation/message_search_page.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/sendable_numbers_provider.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zelmo;
using namespace std::chrono_literals;

namespace {

// Renders the messaging pages for people to look at. The checks only make sure there was something
// real to draw.
class SmsUiShotsTest : public test::SmsUiFixture {
protected:
    SmsUiShotsTest() {
        // Without a usable font the pictures would still be saved but would show no readable text,
        // so this is checked before anything is drawn.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // The rows differ in what the list has to show: a name with unread messages, a bare
        // number, a contact with dnc set, and a two-digit unread count beside a long preview.
        threadRows = Json::array(
            {threadRow("t1", "+14155552671", QStringLiteral("Ada Lovelace"), 2, false,
                       QStringLiteral("Running ten minutes late, sorry!")),
             threadRow("t2", "+14155550199", std::nullopt, 0, false, QStringLiteral("Thanks, see you Friday")),
             threadRow("t3", "+14155550123", QStringLiteral("Blocked Bob"), 0, true, QStringLiteral("STOP")),
             threadRow("t4", "+639171234567", QStringLiteral("Grace Hopper"), 12, false,
                       QStringLiteral("Can we move the appointment to next week? Something came up at work."))});
        // threadRow() gives each row the same time, 2026-03-05T14:40:00Z. Two are moved back, to
        // the day before and to thirteen days before, so that the list shows dates of different
        // age.
        threadRows[1]["last_message_at"] = "2026-03-04T09:00:00Z";
        threadRows[2]["last_message_at"] = "2026-02-20T09:00:00Z";
        // Has to follow the filling of threadRows, because start() sets up one feed per row found
        // there.
        start();
    }
    // The theme belongs to the application and outlives the test, so light is put back even if a
    // test stops while dark is applied.
    ~SmsUiShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/messaging"); }

    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }

    // Every delivery state, a three-part message, a failure with its error and an inbound body that
    // looks like markup.
    Json conversation() const {
        // Newest first, as pushMessages() expects, with the age growing from 1 to 45 minutes. The
        // segment count of m2 is given as 3 by hand and not worked out from its text.
        return Json::array({
            messageRow("m9", "outbound", "Scheduled reminder: your appointment is tomorrow at 10:00.", "scheduled", 1),
            messageRow("m8", "outbound", "Sending now", "sending", 2),
            messageRow("m7", "outbound", "Queued for the carrier", "queued", 3),
            messageRow("m6", "outbound", "Sent, waiting for the handset", "sent", 4),
            messageRow("m5", "outbound", "We could not reach this phone", "delivery_failed", 6, 1,
                       QStringLiteral("Carrier reported the handset unreachable")),
            messageRow("m4", "outbound", "Promo", "rejected", 8, 1, QStringLiteral("Invalid destination number")),
            messageRow("m3", "inbound", "<b>x</b><img src=x> is what I typed", "delivered", 20),
            messageRow(
                "m2", "outbound",
                QStringLiteral("Hi Ada, this is a reminder of your appointment on Friday at 10:00 with Dr. Smith at "
                               "the Main Street clinic. Please bring your insurance card and arrive fifteen minutes "
                               "early to fill in the forms. Reply YES to confirm or call us to reschedule. Thanks!"),
                "delivered", 30, 3),
            messageRow("m1", "inbound", "Hello, is this the clinic?", "delivered", 45),
        });
    }
};

TEST_F(SmsUiShotsTest, Centre) {
    auto* screen = openCentre(1280);
    // No conversation is selected yet, so this shows the page as it first opens.
    save(window.get(), QStringLiteral("centre-1280-pick"));
    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(QStringLiteral("t1"));
    // The page starts listening to t1 while it settles, and that registers the feed. A push before
    // this would throw.
    settle();
    pushMessages("t1", conversation());
    ASSERT_NE(screen->conversation(), nullptr);
    save(window.get(), QStringLiteral("centre-1280"));

    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("centre-1280-dark"));
    AppTheme::light().applyTo(*qApp);

    // The selection is cleared before the window narrows, so that the picture shows the list with
    // no conversation open.
    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(std::nullopt);
    resizeWindow(700);
    save(window.get(), QStringLiteral("centre-700-list"));
    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(QStringLiteral("t3"));
    settle();
    // The t3 row has is_dnc true and sms_opted_out false, so this picture rests on the first flag
    // alone.
    pushMessages("t3", Json::array({messageRow("b2", "inbound", "STOP", "delivered", 60),
                                    messageRow("b1", "outbound", "Your order shipped", "delivered", 90)}));
    save(window.get(), QStringLiteral("centre-700-opted-out"));

    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(std::nullopt);
    resizeWindow(500, 800);
    save(window.get(), QStringLiteral("centre-500-list"));
    screen->openSearch();
    save(window.get(), QStringLiteral("centre-500-search"));
    // The search page has to be closed again, or it could still cover the conversation drawn next.
    screen->searchPage()->backButton()->click();
    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(QStringLiteral("t1"));
    settle();
    // The conversation was closed in between and may have subscribed anew, so its messages are
    // pushed again.
    pushMessages("t1", conversation());
    save(window.get(), QStringLiteral("centre-500-conversation"));
}

TEST_F(SmsUiShotsTest, CentreStates) {
    // With the fixture's clock driving the transport, an hour of latency holds replies back until
    // the test moves the clock. The loading state therefore stays put while it is drawn, and no
    // real hour passes.
    transport->clock = &clock;
    transport->latency = 1h;
    openCentre(1280);
    save(window.get(), QStringLiteral("centre-loading"));
    // Latency drops first so that later requests are answered at once; moving the clock by an hour
    // then releases those already held.
    transport->latency = 0ms;
    clock.advance(1h);
    settle();

    // The reply is built from threadRows at the next request, so the provider has to be
    // invalidated to ask again. Emptying the rows now doesn't remove the feeds that start() set
    // up, and t1 is still used below.
    threadRows = Json::array();
    container->invalidate(SmsCenterScreen::_filteredThreadsProvider);
    save(window.get(), QStringLiteral("centre-empty"));
    resizeWindow(500);
    save(window.get(), QStringLiteral("centre-500-empty"));

    unreachable = {QStringLiteral("/sms_threads")};
    container->invalidate(SmsCenterScreen::_filteredThreadsProvider);
    resizeWindow(1280);
    container->notifier(SmsCenterScreen::_selectedThreadProvider).set(QStringLiteral("t1"));
    settle();
    // Messages don't come over HTTP in this fixture, so the unreachable path above affects the
    // list alone and the conversation needs its own error through the feed.
    failMessages("t1", QStringLiteral("Could not reach the server. Check your connection."));
    save(window.get(), QStringLiteral("centre-error"));
}

TEST_F(SmsUiShotsTest, ComposerAndDialog) {
    auto* locked =
        new MessageComposer(*container, QStringLiteral("+14155552671"), QStringLiteral("+12125550111"), true);
    show(locked, 700, 120);
    save(locked, QStringLiteral("composer-opted-out"));

    auto* box = new MessageComposer(*container, QStringLiteral("+14155552671"), QStringLiteral("+12125550111"), false);
    show(box, 700, 160);
    // The queues are filled before the click, since the picker answers as soon as it is asked and
    // an empty queue means no choice. The result is 7 March 2026 at 14:30, a Saturday, as the
    // reminder text says.
    picker->dates = {QDate(2026, 3, 7)};
    picker->times = {QTime(14, 30)};
    box->scheduleButton()->click();
    box->textEdit()->setPlainText(QStringLiteral("Reminder: your appointment is on Saturday.\nReply YES to confirm."));
    save(box, QStringLiteral("composer-scheduled"));

    auto* page = new QWidget;
    show(page, 1000, 700);
    const struct {
        const char* name;
        Json numbers;
        bool fails;
        // Leaves the number request waiting on the clock, so that the dialog is caught while it is
        // still loading.
        bool hold;
    } senders[] = {
        {"dialog-numbers-loading", Json::array(), false, true},
        {"dialog-numbers",
         Json::array({Json{{"phone_number", "+12125550111"}, {"assigned_user_id", kOwnId.toStdString()}},
                      Json{{"phone_number", "+12125550100"}, {"assigned_user_id", nullptr}}}),
         false, false},
        {"dialog-no-number", Json::array(), false, false},
        {"dialog-numbers-failed", Json::array(), true, false},
    };
    for (const auto& c : senders) {
        numberRows = c.numbers;
        unreachable = c.fails ? QStringList{QStringLiteral("/phone_numbers")} : QStringList{};
        transport->clock = &clock;
        transport->latency = c.hold ? 1h : 0ms;
        // Drops the numbers found in the case before, which the dialog could otherwise show again.
        // The rows, the failure and the latency are set above this line so that the new request
        // meets them.
        container->invalidate(_sendableNumbersProvider(kOwnId));
        NewMessageDialog::show(page, *container, QStringLiteral("415 555 2671"));
        settle();
        auto* dialog = page->findChild<NewMessageDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->messageEdit()->setPlainText(QStringLiteral("Hi! Just checking you got the forms."));
        // Done after the text and the sender area are in place, because the size the dialog needs
        // depends on them.
        dialog->adjustSize();
        save(dialog, QString::fromLatin1(c.name));
        // findChild() returns the first match, so this dialog must be closed and settled before
        // the next round looks for its own.
        dialog->cancelButton()->click();
        settle();
    }
    // The request held in the first case may still be waiting, and an hour on the clock lets it
    // finish before the fixture goes away.
    transport->latency = 0ms;
    clock.advance(1h);
    settle();
}

}  // namespace
