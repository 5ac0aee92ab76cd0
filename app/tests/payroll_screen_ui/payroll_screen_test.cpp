/*
 * Opens the real payroll screen on a faked backend and works it like a user: it presses buttons,
 * fills in dialogs, and reads labels, toasts and the requests that were sent. The fixture answers
 * requests from a table keyed by method and last path segment, signs in a super admin and unlocks
 * payroll through the same verify call the app makes. A test therefore sets its replies first,
 * then calls `openPage`, and replaces a reply before the step that makes the screen read again.
 * Results arrive through the event loop, so checks wait for a condition before they look at
 * widgets. Several tests also save a picture of what is shown.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/payroll/presentation/new_payroll_dialog.h"
#include "features/payroll/presentation/payroll_run_detail.h"
#include "features/payroll/presentation/payroll_run_list.h"
#include "features/payroll/presentation/payroll_screen.h"
#include "features/payroll/presentation/payroll_screen_providers.h"
#include "features/payroll/presentation/payroll_status_dialog.h"
#include "features/payroll/presentation/payroll_tap_row.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"

#include "testing/await.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QUrl>

#include <map>

using namespace zelmo;

namespace {

// Both the id of the signed-in user and the `user_id` of the payroll line in `itemRow`.
const QString kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000a001");

// One run as the backend lists it, in period p-1 with fixed totals. A null start or end is written
// as JSON null, since a null `const char*` must not be turned into a string.
Json runRow(const char* id, const char* status, int employees, const char* start = "2026-03-01", const char* end = "2026-03-15") {
    return {{"id", id},
            {"pay_period_id", "p-1"},
            {"status", status},
            {"employee_count", employees},
            {"total_gross", 50000},
            {"total_net", 45500},
            {"pay_periods", {{"period_start", start ? Json(start) : Json(nullptr)}, {"period_end", end ? Json(end) : Json(nullptr)}}}};
}

// One payroll line whose amounts agree: 9000 basic pay is the whole gross, 400 is the only
// deduction, and 8600 is left as net. The run's status is repeated inside the line, so it should
// match the status given to `runRow`.
Json itemRow(const char* runStatus) {
    return {{"id", "i-1"},          {"run_id", "run-1"},        {"user_id", kOwnId.toStdString()},
            {"basic_pay", 9000},    {"night_differential", 0},  {"overtime_pay", 0},
            {"holiday_pay", 0},     {"bonus", 0},               {"gross_pay", 9000},
            {"sss_ee", 400},        {"philhealth_ee", 0},       {"pagibig_ee", 0},
            {"withholding_tax", 0}, {"loan_deductions", 0},     {"total_deductions", 400},
            {"net_pay", 8600},      {"profiles", {{"full_name", "Dana Demo"}, {"role", "agent"}}},
            {"payroll_runs", {{"status", runStatus}, {"pay_periods", {{"period_start", "2026-03-01"}, {"period_end", "2026-03-15"}}}}}};
}

// Keeps the backend's answers in `replies` and a subscription that holds the unlock, so that one
// test can open the page several times on one container.
class PayrollScreenTest : public test::ScreenFixture {
protected:
    PayrollScreenTest() : ScreenFixture(kOwnId) {
        // A POST to /functions/v1/payroll-passcode-verify is looked up as "POST
        // payroll-passcode-verify". The query plays no part, so differently filtered reads of one
        // table get the same reply. A request without an entry gets 200 and an empty list, which
        // lets tests leave out reads they do not care about.
        transport->handler = [this](const supabase::HttpRequest& request) {
            const QString name = request.url.path().section(QLatin1Char('/'), -1);
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + name;
            const auto reply = replies.find(key);
            return reply == replies.end() ? supabase::test::jsonReply(200, Json::array())
                                          : supabase::test::jsonReply(reply->second.first, reply->second.second);
        };
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/payroll"), QStringLiteral("/payroll/gate")}, QStringLiteral("/payroll"));
        signIn(AppRole::superAdmin);
        // Held as the router holds it, so the unlock outlives the pages.
        unlockHold = container->listen(payrollUnlockProvider, [](const PayrollUnlockState&) {});
    }
    ~PayrollScreenTest() override {
        // A dialog is a window of its own, so it is looked for among the top-level widgets and
        // closed before the screen beneath it goes.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget)) {
                dialog->close();
            }
        }
        closeScreen();
    }

    // Setting a key again replaces its answer, which is how a test changes the backend's data
    // halfway through.
    void reply(const char* key, int status, Json body) { replies[QString::fromLatin1(key)] = {status, std::move(body)}; }
    // Returns once the verify call has been answered. `left` is counted from the fixture's clock,
    // and calling it again while unlocked replaces the running expiry with the new one.
    void unlockFor(std::chrono::seconds left) {
        reply("POST payroll-passcode-verify", 200,
              Json{{"token", "t-1"}, {"expires_at", clock.now().addSecs(left.count()).toUTC().toString(Qt::ISODateWithMs).toStdString()}});
        zelmo::testing::await(container->notifier(payrollUnlockProvider).unlock(QStringLiteral("Ab3456789012")));
    }
    // Waits for the run detail, so the replies must already hold at least one run or the wait
    // fails. The unlock of 900 seconds is what the pill shows as 15 minutes.
    PayrollScreen* openPage(int width = 1280) {
        auto* screen = open<PayrollScreen>(width, 800);
        // Unlocked once the signed-in session has settled, as the gate does.
        unlockFor(std::chrono::seconds(900));
        EXPECT_TRUE(waitFor([&] { return screen->runDetail() != nullptr; }));
        return screen;
    }
    // Waits until a dialog of this type exists below the screen and is visible, as some open only
    // after a read has finished. The result is null if none turned up, so callers check it before
    // use where they can stop.
    template <class Dialog>
    Dialog* dialogOf(QWidget* screen) {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(waitFor([&] { return (dialog = screen->findChild<Dialog*>()) != nullptr && dialog->isVisible(); }));
        return dialog;
    }
    // Text of the last toast in the list; no toast at all is nullopt, which keeps it apart from a
    // toast with empty text.
    std::optional<QString> toastText() const {
        const QList<ToastBar*> shown = toasts();
        return shown.isEmpty() ? std::nullopt : std::optional(shown.last()->message());
    }
    void closeToasts() {
        // Deleted at once and not with `deleteLater`, so that the next wait for a toast cannot be
        // met by an old one with the same text.
        for (ToastBar* toast : toasts()) {
            delete toast;
        }
    }
    void shot(const QString& name, QWidget* widget = nullptr) {
        // `processEvents` does not carry out pending `deleteLater` calls, so they are flushed
        // first; otherwise widgets already replaced could still be in the picture.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        test::saveUiShot(widget ? widget : shownScreen(), QStringLiteral(ZELMO_UI_SHOTS_DIR "/payroll"), name);
    }

    std::map<QString, std::pair<int, Json>> replies;
    state::ProviderSubscription unlockHold;
};

TEST_F(PayrollScreenTest, EachStatusOffersItsMoveAndOnlyRunsNotYetApprovedTakeLineChanges) {
    struct Case {
        const char* status;
        std::optional<QString> move;
        bool reopens;
        bool editable;
        bool immutable;
    } const cases[] = {
        {"draft", QStringLiteral("Approve"), false, true, false},
        {"under_review", QStringLiteral("Approve"), false, true, false},
        {"approved", QStringLiteral("Mark paid"), true, false, false},
        {"paid", QStringLiteral("Lock"), false, false, false},
        {"locked", std::nullopt, false, false, true},
        {"reversed", std::nullopt, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        reply("GET payroll_runs", 200, Json::array({runRow("run-1", c.status, 1)}));
        reply("GET payroll_items", 200, Json::array({itemRow(c.status)}));
        // The container outlives the pages, so the runs read for the previous case have to be
        // dropped before the page opens with the new status.
        container->invalidate(payrollRunsProvider);
        PayrollScreen* screen = openPage();
        EXPECT_EQ(screen->unlockPill()->label(), QStringLiteral("Unlocked - 15 min"));
        PayrollRunDetail* detail = screen->runDetail();
        // The lines come from a read of their own and can arrive after the detail is already
        // shown.
        ASSERT_TRUE(waitFor([&] { return detail->itemRows().size() == 1; }));
        // A missing button and an unexpected caption both fail here: locked and reversed runs must
        // have no button at all.
        EXPECT_EQ(detail->moveButton() ? std::optional(detail->moveButton()->text()) : std::nullopt, c.move);
        EXPECT_EQ(detail->reopenButton() != nullptr, c.reopens);
        EXPECT_EQ(detail->addButton() != nullptr, c.editable);
        EXPECT_EQ(detail->itemRows().front()->isTappable(), c.editable);
        EXPECT_EQ(labelTexts(detail).contains(QStringLiteral("Immutable")), c.immutable);
        // These amounts come from the single line (9000 and 400), not from the run's own total of
        // 50000.
        EXPECT_TRUE(labelTexts(detail).contains(QStringLiteral("Gross ₱9,000.00   -   Deductions ₱400.00")));
        shot(QStringLiteral("runs-") + QLatin1String(c.status));
    }
}

TEST_F(PayrollScreenTest, TheListShowsPeriodsCountsAndFallsBackToTheNewestRun) {
    reply("GET payroll_runs", 200,
          Json::array({runRow("run-1", "draft", 1), runRow("run-2", "paid", 0, nullptr, nullptr), runRow("run-3", "approved", 3, "2026-02-16", nullptr)}));
    // An id that matches no run in the list: the screen must then show the first run instead of an
    // empty detail.
    container->notifier(selectedRunProvider).set(QStringLiteral("deleted-elsewhere"));
    PayrollScreen* screen = openPage();
    // Covers one, none and several employees, and periods with missing dates: no dates at all give
    // "Period", and a start without an end gives "Feb 16, 2026 - --".
    const QStringList texts = labelTexts(screen->runList());
    for (const char* expected : {"1 employee  -  net ₱45,500.00", "0 employees  -  net ₱45,500.00", "3 employees  -  net ₱45,500.00",
                                 "Period", "Feb 16, 2026 - --"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(screen->runDetail()->moveButton()->text(), QStringLiteral("Approve"));  // the first run

    // Row 1 is run-2, which is paid, so its button reads "Lock" while the draft shown before
    // offered "Approve". It has no dates, and its detail is headed "Payroll".
    screen->runList()->rows().at(1)->tap();
    ASSERT_TRUE(waitFor([&] { return screen->runDetail() && screen->runDetail()->moveButton()->text() == QLatin1String("Lock"); }));
    EXPECT_TRUE(labelTexts(screen->runDetail()).contains(QStringLiteral("Payroll")));

    // Phone-width windows stack the list above the detail.
    EXPECT_FALSE(screen->isStacked());
    screen = openPage(599);
    ASSERT_TRUE(waitFor([&] { return screen->isStacked() && screen->runDetail(); })) << screen->width() << " " << screen->window()->width();
    // `bottom()` is the last pixel row inside the rectangle, 299 for a list of height 300 at the
    // top. The detail's position is mapped to the screen first, as it may sit inside other
    // widgets.
    EXPECT_LT(screen->runList()->geometry().bottom(), screen->runDetail()->mapTo(screen, QPoint(0, 0)).y() + 1);
    shot(QStringLiteral("runs-599"));
}

TEST_F(PayrollScreenTest, LockingNeedsTheTypedWord) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "paid", 1)}));
    PayrollScreen* screen = openPage();
    struct Case {
        const char* typed;
        // The refusals come first because the count of PATCH requests runs on through the loop: 0,
        // 0, then 1. Spaces around the word are ignored, but a longer word that begins with it is
        // not accepted.
        bool locks;
    } const cases[] = {{"LOCKED", false}, {"", false}, {" lock ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        screen->runDetail()->moveButton()->click();
        auto* dialog = dialogOf<PayrollStatusDialog>(screen);
        ASSERT_TRUE(dialog && dialog->confirmField());
        dialog->confirmField()->setText(QString::fromUtf8(c.typed));
        if (c.locks) {
            shot(QStringLiteral("lock-confirmation"), dialog);
        }
        dialog->actionButton()->click();
        const QString expected = c.locks ? QStringLiteral("Lock done.") : QStringLiteral("Not locked - confirmation did not match.");
        ASSERT_TRUE(waitFor([&] { return toastText() == expected; })) << toastText().value_or(QString()).toStdString();
        EXPECT_EQ(sent(QStringLiteral("/payroll_runs"), "PATCH").size(), c.locks ? 1u : 0u);
        // The first two cases expect the same toast, so without this the second wait would be met
        // by the first case's toast.
        closeToasts();
    }
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/payroll_runs"), "PATCH").front())["status"], "locked");
}

TEST_F(PayrollScreenTest, TheUnlockPillCountsWholeMinutesLeft) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "draft", 1)}));
    PayrollScreen* screen = openPage();
    // 530 seconds are 8 whole minutes and 50 seconds, and the rest is dropped, not rounded up.
    // Below one minute the label says "<1 min", so that an open payroll does not read as 0
    // minutes.
    unlockFor(std::chrono::seconds(8 * 60 + 50));
    ASSERT_TRUE(waitFor([&] { return screen->unlockPill()->label() == QLatin1String("Unlocked - 8 min"); }));
    unlockFor(std::chrono::seconds(50));
    ASSERT_TRUE(waitFor([&] { return screen->unlockPill()->label() == QLatin1String("Unlocked - <1 min"); }));
    // The label is worked out from a state and a time alone, so an empty state can be checked
    // without a page.
    EXPECT_EQ(PayrollScreen::unlockLabel({}, clock.now()), QStringLiteral("Locked"));

    // At the expiry payroll locks (and the router, following the lock, shows the gate).
    clock.advance(std::chrono::seconds(50));
    EXPECT_TRUE(waitFor([&] { return screen->unlockPill()->label() == QLatin1String("Locked"); }));
}

TEST_F(PayrollScreenTest, ANewRunIsCreatedForThePickedPeriodAndShown) {
    Json earlier = runRow("run-1", "paid", 1);
    // `runRow` puts its runs in p-1. Moving this one to p-0 leaves p-1 free, so picking it below
    // brings no notice about an existing run.
    earlier["pay_period_id"] = "p-0";
    reply("GET payroll_runs", 200, Json::array({earlier}));
    reply("GET pay_periods", 200,
          Json::array({{{"id", "p-2"}, {"period_start", "2026-03-16"}, {"period_end", "2026-03-31"}, {"payout_date", "2026-04-05"}},
                       {{"id", "p-1"}, {"period_start", "2026-03-01"}, {"period_end", "2026-03-15"}, {"payout_date", "2026-03-20"}}}));
    reply("POST payroll_runs", 201, Json{{"id", "run-2"}});
    PayrollScreen* screen = openPage();
    screen->newRunButton()->click();
    auto* dialog = dialogOf<NewPayrollDialog>(screen);
    ASSERT_TRUE(dialog);
    // The first period of the reply is picked when the dialog opens, and its pay day is part of
    // the text.
    EXPECT_EQ(dialog->period()->combo()->currentText(), QStringLiteral("Mar 16, 2026 - Mar 31, 2026   (pay Apr 5, 2026)"));
    EXPECT_GE(dialog->period()->combo()->width(), dialog->period()->combo()->sizeHint().width()) << "the pay day is cut";
    choose(dialog->period(), 1);
    // Replaced before the button is pressed, because the list is read again after the run is
    // created and must then contain run-2.
    reply("GET payroll_runs", 200, Json::array({runRow("run-2", "draft", 0), runRow("run-1", "paid", 1)}));
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return container->read(selectedRunProvider) == QStringLiteral("run-2"); }));
    // Index 1 is the second period of the reply, so p-1 shows that the picked period was sent and
    // not the one preselected.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/payroll_runs"), "POST").front())["pay_period_id"], "p-1");
    // "Approve" belongs to the new draft; had run-1 stayed on screen, its button would read
    // "Lock".
    ASSERT_TRUE(waitFor([&] { return screen->runDetail() && screen->runDetail()->moveButton()->text() == QLatin1String("Approve"); }));
}

// A period that already has a run says so and offers that run; a second one is made only when asked
// for in so many words.
TEST_F(PayrollScreenTest, APeriodThatHasARunOffersItAndMakesASecondOnlyWhenTicked) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "paid", 1)}));  // of period p-1
    reply("GET pay_periods", 200,
          Json::array({{{"id", "p-2"}, {"period_start", "2026-03-16"}, {"period_end", "2026-03-31"}, {"payout_date", "2026-04-05"}},
                       {{"id", "p-1"}, {"period_start", "2026-03-01"}, {"period_end", "2026-03-15"}, {"payout_date", "2026-03-20"}}}));
    reply("POST payroll_runs", 201, Json{{"id", "run-2"}});
    PayrollScreen* screen = openPage();
    // Opens the dialog with the taken period picked. The null check stands in for an ASSERT, which
    // cannot be used in a function that returns a value, so the callers assert on the result.
    const auto openDialog = [&] {
        screen->newRunButton()->click();
        auto* dialog = dialogOf<NewPayrollDialog>(screen);
        if (dialog) {
            choose(dialog->period(), 1);  // p-1
        }
        return dialog;
    };

    // "Open that run" shows the run the period has, and creates nothing.
    container->notifier(selectedRunProvider).set(QStringLiteral("elsewhere"));
    NewPayrollDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->existingRunNotice()->isVisible());
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("A payroll run for this period already exists.")));
    // With a run in the period the create button stays off until the box for a second run is
    // ticked.
    EXPECT_FALSE(dialog->actionButton()->isEnabled());
    shot(QStringLiteral("new-run-period-taken"), dialog);
    // The notice and the button follow the picked period in both directions while the dialog stays
    // open.
    choose(dialog->period(), 0);  // p-2 has none
    EXPECT_FALSE(dialog->existingRunNotice()->isVisible());
    EXPECT_TRUE(dialog->actionButton()->isEnabled());
    choose(dialog->period(), 1);
    dialog->openExistingButton()->click();
    ASSERT_TRUE(waitFor([&] { return container->read(selectedRunProvider) == QStringLiteral("run-1"); }));
    EXPECT_TRUE(sent(QStringLiteral("/payroll_runs"), "POST").empty());

    // Ticking the box makes the second run.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->secondRunBox()->setChecked(true);
    ASSERT_TRUE(dialog->actionButton()->isEnabled());
    // The list that is read after creation has to hold the new run, as the screen goes on to
    // select it.
    reply("GET payroll_runs", 200, Json::array({runRow("run-2", "draft", 0), runRow("run-1", "paid", 1)}));
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return container->read(selectedRunProvider) == QStringLiteral("run-2"); }));
    // Exactly one POST in the whole test: opening the existing run sent none, and ticking the box
    // sent none by itself.
    ASSERT_EQ(sent(QStringLiteral("/payroll_runs"), "POST").size(), 1u);
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/payroll_runs"), "POST").front())["pay_period_id"], "p-1");
}

// Payslips are out once a run is approved: correcting one means reopening it, and the question says
// that its employees have seen them.
TEST_F(PayrollScreenTest, AnApprovedRunIsReopenedWithAWarning) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "approved", 1)}));
    PayrollScreen* screen = openPage();
    ASSERT_NE(screen->runDetail()->reopenButton(), nullptr);
    screen->runDetail()->reopenButton()->click();
    auto* dialog = dialogOf<PayrollStatusDialog>(screen);
    ASSERT_TRUE(dialog);
    // The labels are joined because `contains` on a string list matches whole entries, and the
    // phrase is only a part of one label.
    EXPECT_TRUE(labelTexts(dialog).join(u'|').contains(QStringLiteral("already seen their payslips"))) << labelTexts(dialog).join(u'|').toStdString();
    shot(QStringLiteral("reopen-confirmation"), dialog);
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("Reopen done."); })) << toastText().value_or(QString()).toStdString();
    ASSERT_EQ(sent(QStringLiteral("/payroll_runs"), "PATCH").size(), 1u);
    // Reopening is an ordinary status change that takes the run back to draft, where its lines can
    // be edited again.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/payroll_runs"), "PATCH").front())["status"], "draft");
}

// Approving names anyone of the run who also has a line in another run of the same pay period.
TEST_F(PayrollScreenTest, ApprovingWarnsOfEmployeesInAnotherRunOfThePeriod) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "draft", 1)}));
    reply("GET payroll_items", 200, Json::array({itemRow("draft")}));
    Json others = Json::array();
    // A copy of the fixture's handler, taken before it is replaced, so that requests the new one
    // does not claim are still answered from the table.
    const auto fallback = transport->handler;
    transport->handler = [&](const supabase::HttpRequest& request) {
        // The table cannot tell this read from that of the run's own lines, since both go to
        // payroll_items. The "neq." filter on the run id marks the one that asks about other runs.
        if (request.url.path().endsWith(QLatin1String("/payroll_items")) && request.url.query().contains(QLatin1String("run_id=neq."))) {
            return supabase::test::jsonReply(200, others);
        }
        return fallback(request);
    };
    PayrollScreen* screen = openPage();
    struct Case {
        const char* name;
        Json elsewhere;
        std::optional<QString> warning;
    } const cases[] = {
        {"alone in the period", Json::array(), std::nullopt},
        {"also in another run", Json::array({itemRow("paid")}),
         QStringLiteral("Also in another run of this pay period: Dana Demo. Approving pays them in both.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the press: the lookup is made anew each time the dialog is asked for, which
        // is why the second case sees a different answer.
        others = c.elsewhere;
        screen->runDetail()->moveButton()->click();
        auto* dialog = dialogOf<PayrollStatusDialog>(screen);
        ASSERT_TRUE(dialog) << toastText().value_or(QString()).toStdString();
        // Nobody in another run means no warning label at all, not an empty one.
        EXPECT_EQ(dialog->warningLabel() ? std::optional(dialog->warningLabel()->text()) : std::nullopt, c.warning);
        if (c.warning) {
            shot(QStringLiteral("approve-twice-warning"), dialog);
        }
        dialog->dismissButton()->click();
        // The old dialog must be gone before the next press, or `dialogOf` could return it in
        // place of the new one.
        ASSERT_TRUE(waitFor([&] { return screen->findChild<PayrollStatusDialog*>() == nullptr; }));
    }
    const std::vector<supabase::HttpRequest> asked = sent(QStringLiteral("/payroll_items"));
    ASSERT_FALSE(asked.empty());
    // The last read of payroll_items is the lookup for the second dialog. Its query is
    // percent-decoded so that the filter can be searched for as plain text: it must be limited to
    // the run's own pay period.
    const QString query = QUrl::fromPercentEncoding(asked.back().url.query().toUtf8());
    EXPECT_TRUE(query.contains(QStringLiteral("payroll_runs.pay_period_id=eq.p-1"))) << query.toStdString();
    // Both dialogs were dismissed, so no status change may have been sent.
    EXPECT_TRUE(sent(QStringLiteral("/payroll_runs"), "PATCH").empty());
}

TEST_F(PayrollScreenTest, FailuresShowAsToastsOrPanels) {
    reply("GET payroll_runs", 200, Json::array({runRow("run-1", "draft", 1)}));
    PayrollScreen* screen = openPage();

    // No periods: a warning and no dialog.
    screen->newRunButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("No pay periods exist yet."); }));
    EXPECT_EQ(screen->findChild<NewPayrollDialog*>(), nullptr);
    closeToasts();

    // A failed period read is an error toast, and the next press reads again.
    reply("GET pay_periods", 500, Json{{"message", "periods are down"}});
    // Drops the empty list read a moment ago, so that the next press meets the failing reply.
    container->invalidate(payPeriodOptionsProvider);
    screen->newRunButton()->click();
    // Accepts whatever text the failed read gives, as long as it is not the one for an empty list.
    ASSERT_TRUE(waitFor([&] { return toastText().has_value() && toastText() != QLatin1String("No pay periods exist yet."); }));
    EXPECT_EQ(screen->findChild<NewPayrollDialog*>(), nullptr);
    closeToasts();

    // A refused status move.
    reply("PATCH payroll_runs", 409, Json{{"message", "That payroll run is locked and can no longer change."}});
    screen->runDetail()->moveButton()->click();
    dialogOf<PayrollStatusDialog>(screen)->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("That payroll run is locked and can no longer change."); }))
        << toastText().value_or(QString()).toStdString();

    // A failed run read: the error panel, whose "Try again" reads again.
    reply("GET payroll_runs", 500, Json{{"message", "runs are down"}});
    container->invalidate(payrollRunsProvider);
    // Waits for the panel's button, since the failed read replaces the page's content only after
    // the reply has come in; the run detail is then gone and its accessor gives null.
    ASSERT_TRUE(waitFor([&] { return buttonTexts(screen).contains(QStringLiteral("Try again")); }));
    EXPECT_EQ(screen->runDetail(), nullptr);
    shot(QStringLiteral("runs-error"));
}

}  // namespace
