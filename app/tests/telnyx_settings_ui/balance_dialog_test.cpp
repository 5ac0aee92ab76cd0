/*
 * Drives the Telnyx balance dialog and the top bar's balance chip against canned replies. A test
 * sets its replies with answer(), opens the dialog or the bar, waits for the load to finish, then
 * reads labels, toasts and launched links. The replies are looked up as each request arrives, so a
 * test can change them between steps. BalanceChipTest puts the bar on the same canned account, so
 * one test can compare what the chip and the dialog show for a single reading.
 */
#include "../widgets/ui_shot.h"
#include "telephony_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/telnyx_settings/application/telnyx_portal.h"
#include "features/telnyx_settings/presentation/balance_dialog.h"
#include "features/telnyx_settings/presentation/payment_history_dialog.h"
#include "features/telnyx_settings/presentation/show_telnyx_balance_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"
#include "shell/navbar_balance.h"
#include "shell/top_bar.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zelmo {
namespace {

// The settings screen tests save to the same folder, so shot names must stay distinct across both
// files; here they start with balance_dialog or chip_.
const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/telephony");
// The amounts are strings, as the dialog expects them: a bare number makes the load fail, see
// AFailedLoadIsAToastAndNoDialog.
const Json kBalance = Json::parse(R"({"balance": "125.40", "credit_limit": "100.00", "currency": "USD"})");

// Gives each test one balance and one charge of each kind: a call, an SMS and a phone number. A
// test that needs other data calls answer() again before opening the dialog, which replaces the
// reply for that path.
class BalanceTest : public test::TelephonyUiFixture {
protected:
    BalanceTest() {
        // Without a font the labels could not be drawn, and the saved shots would be worthless.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        answer(QStringLiteral("/telnyx-diagnostics"), kBalance);
        // The three charges have different times so that their order can be checked: the SMS on 4
        // March at 11:00, the call the same day at 10:00, the number on 1 March.
        answer(QStringLiteral("/call_logs"),
               Json::parse(R"([{"id": "c-1", "to_number": "+14155550100", "cost": 0.02, "started_at": "2026-03-04T10:00:00Z"}])"));
        answer(QStringLiteral("/sms_logs"),
               Json::parse(R"([{"id": "s-1", "to_number": "+13125550100", "cost": 0.004, "created_at": "2026-03-04T11:00:00Z"}])"));
        answer(QStringLiteral("/phone_numbers"),
               Json::parse(R"([{"id": "n-1", "phone_number": "+12125550100", "monthly_cost": 1, "purchased_at": "2026-03-01T10:00:00Z"}])"));
    }
    // The theme is set on the application, which outlives the test, so the light one is put back
    // for the next test.
    ~BalanceTest() override { AppTheme::light().applyTo(*qApp); }

    // The page the dialog opens over, and the dialog once it is open.
    BalanceDialog* openBalance(int width = 1280, int height = 800) {
        auto* page = new QWidget;
        show(page, width, height);
        showTelnyxBalanceDialog(page, *container);
        // The dialog opens only once its data has arrived, hence the wait. ASSERT cannot be used
        // in a function that returns a value, so a dialog that never opens comes back as null and
        // callers must check for it.
        EXPECT_TRUE(waitFor([&] { return openDialog<BalanceDialog>() != nullptr; }));
        settle();
        return openDialog<BalanceDialog>();
    }
    QStringList labels(const QWidget* widget) const { return labelTexts(widget); }
};

TEST_F(BalanceTest, ShowsTheAmountsAsTextAndTheHistoryNewestFirst) {
    BalanceDialog* dialog = openBalance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isCompact());
    EXPECT_EQ(dialog->width(), 620);
    const QStringList texts = labels(dialog);
    // -$0.02 is the cost of the call and -$1.00 the monthly cost of the number. The SMS costs
    // 0.004, less than a cent, and is looked for by its label only.
    for (const char* text : {"Available credit", "Current balance", "Credit limit", "Managed securely by Telnyx",
                             "SMS to +13125550100", "-$0.02", "-$1.00"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join(u'|').toStdString();
    }
    // What can be spent (the balance and the credit limit), then the balance, then the limit.
    const int available = texts.indexOf(QStringLiteral("225.40 USD"));
    // indexOf gives -1 for a text that is missing, so an absent amount fails these comparisons
    // too. The labels on the other side were already checked in the loop above.
    EXPECT_GT(available, texts.indexOf(QStringLiteral("Available credit")));
    EXPECT_GT(texts.indexOf(QStringLiteral("125.40 USD")), texts.indexOf(QStringLiteral("Current balance")));
    EXPECT_GT(texts.indexOf(QStringLiteral("100.00 USD")), texts.indexOf(QStringLiteral("Credit limit")));
    EXPECT_LT(available, texts.indexOf(QStringLiteral("Current balance")));
    // An exact match on the whole label: the balance may stand in one place only, so it cannot
    // also be shown as the available credit.
    EXPECT_EQ(texts.count(QStringLiteral("125.40 USD")), 1);
    EXPECT_LT(texts.indexOf(QStringLiteral("SMS to +13125550100")), texts.indexOf(QStringLiteral("Call to +14155550100")));
    // The field starts at the smallest amount that the payment page accepts.
    EXPECT_EQ(dialog->amountField()->text(), "5");
    test::saveUiShot(dialog, kShots, QStringLiteral("balance_dialog"));
    dialog->closeButton()->click();
    settle();
    EXPECT_EQ(openDialog<BalanceDialog>(), nullptr);
}

// The history reaches every charge: a page at a time, the rest a click away.
TEST_F(BalanceTest, TheHistoryShowsEveryChargeAPageAtATime) {
    Json calls = Json::array();
    for (int n = 0; n < 200; ++n) {
        // Calls are a minute apart from midnight UTC on 1 February, so n = 0 is the oldest and n =
        // 199, at 03:19, the newest. All of them are older than the number's charge of 1 March and
        // the SMS of 4 March, which therefore head the list.
        const QDateTime at = QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 60);
        calls.push_back({{"id", "c-" + std::to_string(n)}, {"to_number", "+1415555" + std::to_string(1000 + n)}, {"cost", 0.02},
                         {"started_at", at.toString(Qt::ISODate).toStdString()}});
    }
    // Replaces the single call of the constructor; it has to come before the dialog opens, which
    // is when the history is loaded.
    answer(QStringLiteral("/call_logs"), calls);
    BalanceDialog* dialog = openBalance();
    ASSERT_NE(dialog, nullptr);
    // Reads the labels afresh on each use, so the same lambda counts the rows before and after the
    // click.
    const auto shownCalls = [&] {
        return labels(dialog).filter(QRegularExpression(QStringLiteral("^Call to "))).size();
    };
    // Newest first: the sms and the number's charge, then 148 calls.
    EXPECT_EQ(shownCalls(), BalanceDialog::kHistoryPage - 2);
    EXPECT_TRUE(dialog->moreHistoryButton()->isVisibleTo(dialog));
    // 200 calls, one SMS and one number make 202 charges; with 150 on the first page, 52 are left.
    EXPECT_EQ(dialog->moreHistoryButton()->text(), QStringLiteral("Show more (52 not shown)"));
    EXPECT_FALSE(labels(dialog).contains(QStringLiteral("Call to +14155551000")));  // the oldest
    // The remaining 52 fit in one more page, so a single click shows the rest and the button has
    // nothing left to offer.
    dialog->moreHistoryButton()->click();
    settle();
    EXPECT_EQ(shownCalls(), 200);
    EXPECT_TRUE(labels(dialog).contains(QStringLiteral("Call to +14155551000")));
    EXPECT_FALSE(dialog->moreHistoryButton()->isVisibleTo(dialog));
}

TEST_F(BalanceTest, NarrowWindowsGetTheCompactLayoutAndAnEmptyHistoryItsNote) {
    // A null reply stands for an account without any amounts; the dialog must still open and show
    // zeros.
    answer(QStringLiteral("/telnyx-diagnostics"), nullptr);
    for (const char* table : {"/call_logs", "/sms_logs", "/phone_numbers"}) {
        answer(QString::fromLatin1(table), Json::array());
    }
    // 600 and 599 lie on either side of the limit: a window 600 wide still gets the wide layout,
    // one pixel less the compact one.
    BalanceDialog* wide = openBalance(600);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(wide->isCompact());
    EXPECT_TRUE(labels(wide).contains(QStringLiteral("No number, SMS, or call charges have been recorded yet.")));
    // One each for the available credit, the balance and the limit. The currency falls back to
    // USD, as the reply names none.
    EXPECT_EQ(labels(wide).count(QStringLiteral("0 USD")), 3);
    test::saveUiShot(wide, kShots, QStringLiteral("balance_dialog_empty"));
    // The first dialog has to go before the second opens, since openDialog() returns the first
    // visible one and the wait in openBalance() would end at once with the old dialog.
    wide->reject();
    settle();

    answer(QStringLiteral("/telnyx-diagnostics"), kBalance);
    BalanceDialog* compact = openBalance(599, 700);
    ASSERT_NE(compact, nullptr);
    EXPECT_TRUE(compact->isCompact());
    // The compact dialog takes its width from the window, less 72: 599 gives 527.
    EXPECT_EQ(compact->width(), 599 - 72);
    // Gives the shot the dialog's preferred size. This can change the width, so it comes after the
    // width check.
    compact->resize(compact->sizeHint());
    test::saveUiShot(compact, kShots, QStringLiteral("balance_dialog_compact"));
}

TEST_F(BalanceTest, OnlyAFiniteAmountOfAtLeastFiveOpensThePaymentPage) {
    BalanceDialog* dialog = openBalance();
    ASSERT_NE(dialog, nullptr);
    // 4.99 is just under the minimum. "nan", "inf" and "1e999", which overflows a double, are
    // there because a plain number parser may turn them into values that are not finite. "5abc"
    // must not pass on its leading 5, while spaces around " 250.5 " are ignored.
    const struct {
        const char* amount;
        bool opens;
    } cases[] = {{"4.99", false}, {"", false}, {"abc", false}, {"nan", false}, {"inf", false}, {"1e999", false},
                 {"5abc", false}, {"5", true}, {"5.00", true}, {" 250.5 ", true}};
    for (const auto& c : cases) {
        // Cleared for each case, so a link in the list can only come from the press that follows.
        launched.clear();
        dialog->amountField()->setText(QString::fromLatin1(c.amount));
        dialog->addButton()->click();
        settle();
        if (c.opens) {
            // The link is recorded before the launcher's answer travels back, so the button may
            // still be busy at that point; waiting for both lets the check that it is enabled
            // hold.
            ASSERT_TRUE(waitFor([&] { return !launched.isEmpty() && !dialog->addButton()->isBusy(); })) << c.amount;
            EXPECT_EQ(launched, QList<QUrl>{TelnyxPortal::paymentPage()}) << c.amount;
            EXPECT_EQ(launched.front().fragment(), "/billing/payment");
            EXPECT_TRUE(dialog->addButton()->isEnabled());
        } else {
            EXPECT_TRUE(launched.isEmpty()) << c.amount;
            EXPECT_EQ(toastText(), "The minimum amount is $5.00.") << c.amount;
        }
    }

    dialog->amountField()->setText(QString());
    launched.clear();
    // The change button opens the same portal and is held to the same minimum as the add button.
    dialog->changeButton()->click();
    settle();
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(toastText(), "The minimum amount is $5.00.");

    // The plug-in side now answers false. The amount is made valid again first, as otherwise the
    // minimum would stop the press before the launcher was reached.
    launchOpens = false;
    dialog->amountField()->setText(QStringLiteral("5"));
    dialog->changeButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("Could not open the Telnyx billing portal."); }));
}

TEST_F(BalanceTest, PaymentHistoryOpensOnlyAfterConfirming) {
    BalanceDialog* dialog = openBalance();
    ASSERT_NE(dialog, nullptr);
    dialog->historyButton()->click();
    settle();
    PaymentHistoryDialog* confirm = openDialog<PaymentHistoryDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->dismissButton()->click();
    settle();
    // Neither opening the confirmation nor dismissing it may launch a link.
    EXPECT_TRUE(launched.isEmpty());

    dialog->historyButton()->click();
    settle();
    // Looked up again, because the pointer from before belongs to the dialog that was dismissed.
    confirm = openDialog<PaymentHistoryDialog>();
    ASSERT_NE(confirm, nullptr);
    confirm->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched.front(), TelnyxPortal::paymentHistoryPage());
    EXPECT_EQ(openDialog<PaymentHistoryDialog>(), nullptr);
    // The launch succeeded, so there is no error to tell.
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(BalanceTest, AFailedLoadIsAToastAndNoDialog) {
    // One failing part is enough to stop the dialog: a balance of the wrong type, an unreachable
    // balance, or a balance that loads while the SMS log cannot be reached.
    const struct {
        const char* down;   // unreachable path, or none
        const char* reply;  // the balance reply
        const char* toast;
    } cases[] = {
        {nullptr, R"({"balance": 125.4})", "Something went wrong. Please try again."},
        {"/telnyx-diagnostics", nullptr, "Cannot reach the server. Check your connection and try again."},
        {"/sms_logs", nullptr, "Cannot reach the server. Check your connection and try again."},
    };
    for (const auto& c : cases) {
        // Assigned anew for each case, so a path that was down in one case is not still down in
        // the next.
        unreachable = c.down ? QStringList{QString::fromLatin1(c.down)} : QStringList{};
        answer(QStringLiteral("/telnyx-diagnostics"), c.reply ? Json::parse(c.reply) : kBalance);
        auto* page = new QWidget;
        show(page, 1280, 800);
        showTelnyxBalanceDialog(page, *container);
        ASSERT_TRUE(waitFor([&] { return !toastText().isEmpty(); })) << c.toast;
        // Compares the first 20 characters only, here "Something went wrong" or "Cannot reach the
        // ser".
        EXPECT_TRUE(toastText().startsWith(QString::fromUtf8(c.toast).left(20))) << toastText().toStdString();
        EXPECT_EQ(openDialog<BalanceDialog>(), nullptr);
        closeScreen();
    }
}

// Shows the top bar as the screen itself, with the account set up by BalanceTest behind it.
class BalanceChipTest : public BalanceTest {
protected:
    TopBar* bar(bool compact = false) {
        auto* topBar = new TopBar(*container, *router, {}, compact);
        show(topBar, compact ? 400 : 1280, TopBar::kHeight);
        settle();
        return topBar;
    }
};

TEST_F(BalanceChipTest, ShowsEachStateOfTheBalanceToSuperAdminsOnly) {
    // A balance that is not a number shows as dashes, a reply without one counts as zero, and a
    // refused request says that the balance is unavailable. A null shot means that no picture is
    // saved.
    const struct {
        int status;
        const char* reply;
        const char* text;
        const char* shot;
    } cases[] = {
        {200, R"({"balance": "125.40", "currency": "USD"})", "Balance: $125.40", "chip_value"},
        {200, R"({"balance": "abc"})", "Balance: --", "chip_not_a_number"},
        {200, R"({})", "Balance: $0.00", nullptr},
        {502, R"({"error": "The telephony provider is not responding. Try again shortly."})", "Balance unavailable", "chip_failed"},
    };
    for (const auto& c : cases) {
        answer(QStringLiteral("/telnyx-diagnostics"), Json::parse(c.reply), c.status);
        // The new reply is in place before the session starts over, so the chip shows this case's
        // reading and not the one before.
        signIn(std::nullopt);
        signIn(AppRole::superAdmin);
        TopBar* topBar = bar();
        ASSERT_TRUE(waitFor([&] { return topBar->balanceChip()->text() == QLatin1String(c.text); }))
            << c.text << " != " << topBar->balanceChip()->text().toStdString();
        EXPECT_TRUE(topBar->balanceChip()->isVisible());
        if (c.shot) {
            test::saveUiShot(topBar, kShots, QString::fromLatin1(c.shot));
        }
    }

    // From here a reply arrives only when the test moves the clock by five seconds, which holds
    // the chip in its loading state for as long as the checks need.
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(5);
    signIn(std::nullopt);
    signIn(AppRole::superAdmin);
    TopBar* loading = bar();
    EXPECT_EQ(loading->balanceChip()->text(), "Balance: ...");
    test::saveUiShot(loading, kShots, QStringLiteral("chip_loading"));
    clock.advance(std::chrono::seconds(5));
    // Back to no delay, or the bars below would wait for a clock that no longer moves.
    transport->latency = {};

    TopBar* compact = bar(true);
    // Either settled text will do, since what counts here is the button style in the compact bar.
    ASSERT_TRUE(waitFor([&] { return compact->balanceChip()->text() == QLatin1String("Balance: $125.40") ||
                                     compact->balanceChip()->text() == QLatin1String("Balance unavailable"); }));
    EXPECT_EQ(compact->balanceChip()->toolButtonStyle(), Qt::ToolButtonTextOnly);

    for (const AppRole role : {AppRole::admin, AppRole::agent, AppRole::member}) {
        // Forgets the super admin's requests, so that a diagnostics request found below was sent
        // for this role. Hiding the chip is not enough: the balance must not be asked for either.
        transport->requests.clear();
        signIn(role);
        TopBar* other = bar();
        settle();
        EXPECT_FALSE(other->balanceChip()->isVisible());
        EXPECT_TRUE(sent(QStringLiteral("/telnyx-diagnostics")).empty());
    }
}

TEST_F(BalanceChipTest, EveryPressReadsTheBalanceOnceAndTheChipShowsThatReading) {
    answer(QStringLiteral("/telnyx-diagnostics"), Json::parse(R"({"balance": "125.40", "currency": "USD"})"));
    TopBar* topBar = bar();
    // The bar's own first reading has to be finished before the count below is taken, or it could
    // be mistaken for one caused by the press.
    ASSERT_TRUE(waitFor([&] { return topBar->balanceChip()->text() == QLatin1String("Balance: $125.40"); }));
    for (const char* balance : {"123.40", "122.15"}) {
        answer(QStringLiteral("/telnyx-diagnostics"),
               Json{{"balance", balance}, {"credit_limit", "100.00"}, {"currency", "USD"}});
        // Requests add up over the loop, so each press is measured against the count just before
        // it. The balance differs in each pass, which would expose a dialog or chip that still
        // showed an older reading.
        const int before = diagnostics("balance");
        topBar->balanceChip()->click();
        ASSERT_TRUE(waitFor([&] { return openDialog<BalanceDialog>() != nullptr; }));
        EXPECT_EQ(diagnostics("balance"), before + 1);
        EXPECT_TRUE(labels(openDialog<BalanceDialog>()).contains(QString::fromLatin1(balance) + QStringLiteral(" USD")));
        // The chip has changed although one request was sent in all, so it took its value from the
        // reading made for the dialog.
        EXPECT_EQ(topBar->balanceChip()->text(), QStringLiteral("Balance: $") + QString::fromLatin1(balance));
        openDialog<BalanceDialog>()->reject();
        settle();
    }

    // A failed reading opens nothing and leaves the chip with the last one it showed.
    answer(QStringLiteral("/telnyx-diagnostics"), Json{{"error", "The telephony provider is not responding."}}, 502);
    topBar->balanceChip()->click();
    ASSERT_TRUE(waitFor([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(openDialog<BalanceDialog>(), nullptr);
    EXPECT_EQ(topBar->balanceChip()->text(), "Balance: $122.15");
}

}  // namespace
}  // namespace zelmo
