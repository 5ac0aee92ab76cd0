/*
 * Drives the attendance pages, the correction dialog and the workbook export, and checks what a
 * user would see. Page tests script the backend through fixture members such as `list`, `history`,
 * `session` and `rules`, call `start()`, sign a role in, open the screen, and wait for the
 * providers to fill the widgets. They then act on real widgets and compare texts, provider values,
 * toasts and the requests that were sent. Time comes from the fixture's `clock`, so ages, latency
 * and "today" move when a test moves them. Dialog tests build the dialog straight from a record,
 * and the workbook test runs without the fixture.
 */
#include "attendance_ui_fixture.h"

#include "features/attendance/presentation/attendance_clock_actions.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/presentation/attendance_correction_dialog.h"
#include "features/attendance/presentation/attendance_filter_bar.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/attendance_rows.h"
#include "features/attendance/presentation/attendance_screen.h"
#include "features/attendance/presentation/attendance_table_delegate.h"
#include "features/attendance/presentation/attendance_workbook.h"
#include "features/attendance/presentation/my_attendance_view.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/field_error.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/text_field.h"
#include "testing/await.h"
#include "xlsx/workbook.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

using namespace zelmo;
using namespace std::chrono_literals;
using test::AttendanceUiFixture;
using test::DeskZone;

namespace {

using AttendanceUiTest = AttendanceUiFixture;

// Builds the user profile that is nested in a session row. A row given null in its place has no
// name to show, and the monitor lists it as "Unknown".
Json named(const char* name, const char* role = "agent", Json type = "zelmo") {
    return Json{{"full_name", name}, {"role", role}, {"agent_type", type}, {"presence", "available"}};
}

// One screen stays open while the sign-in changes under it, so the screen itself has to swap its
// view: none for no role, the personal view for a member, the monitor for a super admin.
TEST_F(AttendanceUiTest, EachRoleGetsItsViewAndNobodyNone) {
    start();
    signIn(std::nullopt);
    auto* screen = open<AttendanceScreen>(1280);
    EXPECT_EQ(screen->view(), nullptr);
    signIn(AppRole::member);
    EXPECT_NE(qobject_cast<MyAttendanceView*>(screen->view()), nullptr);
    signIn(AppRole::superAdmin);
    EXPECT_NE(qobject_cast<AttendanceMonitorView*>(screen->view()), nullptr);
}

TEST_F(AttendanceUiTest, ClockActionsFollowTheOpenSessionAndStayBusyUntilTheReloadIsIn) {
    start();
    signIn(AppRole::agent);
    auto* screen = open<AttendanceScreen>(1280);
    auto* view = qobject_cast<MyAttendanceView*>(screen->view());
    ASSERT_NE(view, nullptr);
    AttendanceClockActions* actions = view->clockActions();
    // The scripted backend starts without an open session, so the buttons settle with time in
    // enabled and time out disabled.
    ASSERT_TRUE(waitFor([&] { return actions->timeInButton()->isEnabled(); }));
    EXPECT_FALSE(actions->timeOutButton()->isEnabled());

    // Latency is bound to the test clock only after the first load; set earlier, that load would
    // also wait for an `advance`. From here an answer arrives once the clock has moved one second
    // past its request.
    transport->clock = &clock;
    transport->latency = 1s;
    actions->timeInButton()->click();
    settle();
    // The clock has not moved yet, so the time in is still unanswered. Both buttons must be off in
    // this gap, otherwise a second click could send the action twice.
    EXPECT_TRUE(actions->busy());
    EXPECT_FALSE(actions->timeInButton()->isEnabled());
    EXPECT_FALSE(actions->timeOutButton()->isEnabled());
    // Two round trips follow one another. This second answers the time in, which ends the busy
    // state and raises the toast; the next one answers the reload of the session, which is what
    // enables time out.
    clock.advance(1s);
    ASSERT_TRUE(waitFor([&] { return !actions->busy(); }));
    EXPECT_EQ(toastText(), QStringLiteral("You are now timed in."));
    EXPECT_FALSE(actions->timeOutButton()->isEnabled());  // the open session is still loading again
    clock.advance(1s);
    ASSERT_TRUE(waitFor([&] { return actions->timeOutButton()->isEnabled(); }));
    EXPECT_FALSE(actions->timeInButton()->isEnabled());
    transport->latency = 0s;

    // A failed time out is an error, not "no session": the user is still timed in.
    timeOutStatus = 500;
    // Calls the action directly and awaits its task, so the test goes on after the reply has been
    // handled instead of polling a button.
    zelmo::testing::await(actions->timeOut());
    settle();
    EXPECT_NE(toastText(), QStringLiteral("No open attendance session was found."));
    EXPECT_TRUE(actions->timeOutButton()->isEnabled());

    timeOutStatus = 200;
    // The request succeeds here but reports zero. That is the case that means "no open session",
    // unlike the 500 above, and it gets its own message.
    timeOutReply = 0;
    zelmo::testing::await(actions->timeOut());
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("No open attendance session was found."));

    // A refusal keeps the backend's words.
    session = nullptr;
    // The refusal carries a code, a message and a hint; the toast must show the message unchanged
    // rather than a general error text.
    timeInReply = Json{{"code", "22023"}, {"message", "You are already timed in."}, {"hint", "invalid"}};
    zelmo::testing::await(actions->timeIn());
    settle();
    EXPECT_EQ(toastText(), QStringLiteral("You are already timed in."));
}

TEST_F(AttendanceUiTest, ATimeInWhoseViewHasGoneStillReloadsTheSessionOrTellsTheWindowItFailed) {
    start();
    signIn(AppRole::agent);
    // A null reply stands for success, and the same null later selects which outcome is checked.
    struct Case {
        const char* name;
        Json reply;  // null: the session opens
    };
    const Case cases[] = {
        {"opened", nullptr},
        {"refused", Json{{"code", "22023"}, {"message", "You are already timed in."}, {"hint", "invalid"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = nullptr;
        timeInReply = c.reply;
        // Both cases share one container, so the session left by the first would still be cached.
        // Invalidating it makes the second case start from "no open session", which the wait for
        // time in depends on.
        container->invalidate(currentSessionProvider);
        auto* screen = open<AttendanceScreen>(1280);
        auto* view = qobject_cast<MyAttendanceView*>(screen->view());
        ASSERT_NE(view, nullptr);
        AttendanceClockActions* actions = view->clockActions();
        ASSERT_TRUE(waitFor([&] { return actions->timeInButton()->isEnabled(); }));
        // What else shows the open session (the dashboard's card) sees it read again.
        const state::ProviderSubscription shown =
            container->listen(currentSessionProvider, [](const state::AsyncValue<std::optional<AttendanceRecord>>&) {});
        // Counted before the click, so a later read can be told from those the page made while
        // loading.
        const std::size_t reads = sent(QStringLiteral("/rpc/current_attendance_session")).size();
        // Keeps the time in unanswered while the screen is closed. The wait below makes sure the
        // request has really gone out first; closing earlier would test an action that never
        // started.
        holdRequests();
        actions->timeInButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/rpc/attendance_time_in")).empty(); }));

        closeScreen();
        // The answer now reaches an action whose view no longer exists, so the reload and the
        // failure message cannot depend on that view.
        releaseRequests();
        settle();

        // Success is silent, as no page is left to report to, but the session must be read again
        // for other listeners. A refusal has no state to reload, so it must surface as a toast.
        if (c.reply.is_null()) {
            EXPECT_GT(sent(QStringLiteral("/rpc/current_attendance_session")).size(), reads);
            EXPECT_EQ(toastText(), std::nullopt);
        } else {
            EXPECT_EQ(toastText(), QStringLiteral("You are already timed in.")) << "the failure was lost with the view";
        }
        // Old requests would satisfy the next case's wait for a sent time in before its click had
        // gone out.
        transport->requests.clear();
    }
}

// Each view as another user of the same role signs in while the first one's sessions are shown: until the
// newcomer's own answers are in, the page shows loading and nothing of the first user's.
TEST_F(AttendanceUiTest, AnotherUserSigningInSeesLoadingAndNeverThePreviousUsersSessions) {
    const QDateTime now = clock.now();
    const QString other = QStringLiteral("b0000000-0000-4000-8000-00000000000b");
    // The first user has a session still open and the second a closed one. A leak therefore shows
    // twice: as the row "mine" and as an enabled time out button.
    const Json firstUsers = Json::array(
        {sessionRow(QStringLiteral("mine"), kOwnId, now.addSecs(-3600), std::nullopt, std::nullopt, "active", named("Dana Demo"))});
    const Json othersUsers = Json::array(
        {sessionRow(QStringLiteral("theirs"), other, now.addSecs(-7200), now.addSecs(-3600), 1, "completed", named("Ben Agent"))});
    start();
    for (const AppRole role : {AppRole::agent, AppRole::admin}) {
        SCOPED_TRACE(role.label().toStdString());
        // The previous role leaves the latency at one second; without this reset the first user's
        // page would not load until the clock moved.
        transport->latency = 0s;
        // The personal view reads `history` and the monitor reads `list`. Setting both lets one
        // loop body serve either role.
        history = list = firstUsers;
        session = firstUsers[0];
        signIn(role);
        auto* screen = open<AttendanceScreen>(1280);
        QWidget* view = screen->view();
        auto* table = view->findChild<DataTable*>();
        auto* actions = view->findChild<AttendanceClockActions*>();
        ASSERT_TRUE(waitFor([&] { return table->model()->rowOf(QStringLiteral("mine")) >= 0; }));
        ASSERT_TRUE(waitFor([&] { return actions->timeOutButton()->isEnabled(); }));
        // The supervisor's own search and filter are theirs too.
        AttendanceFilterBar* bar = view->findChild<AttendanceFilterBar*>();
        // `findChild` returns null where the view has no filter bar, so the search and filter
        // checks run just for the view that has one.
        if (bar) {
            bar->search()->setText(QStringLiteral("dana"));
            choose(bar->status(), 1);
        }

        history = list = othersUsers;
        session = nullptr;
        // Holds back the newcomer's answers. With the clock standing still, anything shown right
        // after the next sign-in can only be loading state or something left over from the first
        // user.
        transport->clock = &clock;
        transport->latency = 1s;
        signIn(role, other);
        // The rest of the loop reuses the `table`, `actions` and `bar` pointers taken from this
        // view. If the sign-in had replaced the view they would dangle, so this is an ASSERT.
        ASSERT_EQ(screen->view(), view) << "the same view serves the same role";
        EXPECT_EQ(table->page(), DataTable::Page::loading);
        EXPECT_EQ(table->model()->rowOf(QStringLiteral("mine")), -1);
        EXPECT_FALSE(actions->timeOutButton()->isEnabled()) << "the first user's open session";
        // Both buttons are off because the newcomer's session is not known yet: enabling time in
        // would be a guess, and time out would belong to the first user.
        EXPECT_FALSE(actions->timeInButton()->isEnabled());
        EXPECT_FALSE(labelTexts(view).contains(QStringLiteral("1 records"))) << labelTexts(view).join(u',').toStdString();
        if (bar) {
            EXPECT_EQ(bar->search()->text(), QString());
            EXPECT_EQ(container->read(attendanceFilterProvider).status, std::nullopt);
        }

        // A request sent only after another has been answered needs a second of its own. Four
        // rounds let such chains finish, where a single jump of the clock would release just the
        // requests already waiting.
        for (int round = 0; round < 4; ++round) {
            clock.advance(1s);
            settle();
        }
        EXPECT_TRUE(waitFor([&] { return table->model()->rowOf(QStringLiteral("theirs")) >= 0; }));
        // The newcomer has no open session, so time in is the button that comes on.
        EXPECT_TRUE(actions->timeInButton()->isEnabled());
        closeScreen();
    }
}

// Uses three rows that differ in where their hours come from. s1 is open and started 3930 s ago,
// which is 65.5 minutes and reads 1:05. s2 stores 7.5 hours and reads 7:30, although its two times
// lie 30000 s (8 h 20 m) apart, so the stored total wins. s3 is closed without a total and reads
// "--", even though its times are an hour apart.
TEST_F(AttendanceUiTest, TheMonitorTickMovesRunningTimesWithoutRemakingRows) {
    const QDateTime now = clock.now();
    list = Json::array({
        sessionRow(QStringLiteral("s1"), QStringLiteral("u1"), now.addSecs(-3930), std::nullopt, std::nullopt, "active", named("Ana Cruz")),
        sessionRow(QStringLiteral("s2"), QStringLiteral("u1"), now.addSecs(-90000), now.addSecs(-60000), 7.5, "completed", named("Ana Cruz")),
        sessionRow(QStringLiteral("s3"), QStringLiteral("u2"), now.addSecs(-7200), now.addSecs(-3600), std::nullopt, "completed", nullptr),
    });
    agents = Json::array({Json{{"id", "u1"}, {"presence", "available"}}, Json{{"id", "u2"}, {"presence", "busy"}}});
    start({QStringLiteral("u1")});
    signIn(AppRole::admin);
    auto* screen = open<AttendanceScreen>(1280);
    auto* view = qobject_cast<AttendanceMonitorView*>(screen->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->table()->page() == DataTable::Page::rows; }));
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("3 records"));

    DataTableModel* model = view->table()->model();
    // A plain `QModelIndex` is valid only while the model keeps its structure. It is used again
    // after the tick, which is sound because the tick must not reset, insert or remove rows.
    const QModelIndex openHours = model->index(model->rowOf(QStringLiteral("s1")), AttendanceRows::hours);
    // Running and closed sessions read alike, as hours and minutes; payroll's decimal is on the tooltip.
    EXPECT_EQ(view->delegate()->hoursText(openHours), QStringLiteral("1:05"));
    const QModelIndex closedHours = model->index(model->rowOf(QStringLiteral("s2")), AttendanceRows::hours);
    EXPECT_EQ(view->delegate()->hoursText(closedHours), QStringLiteral("7:30"));
    EXPECT_EQ(model->row(closedHours.row()).cells[AttendanceRows::hours].toolTip, QStringLiteral("Payroll hours: 7.50"));
    EXPECT_EQ(view->delegate()->hoursText(model->index(model->rowOf(QStringLiteral("s3")), AttendanceRows::hours)), QStringLiteral("--"));
    // The dot tells whether the person has any open session: green on u1's closed row too.
    EXPECT_EQ(model->row(model->rowOf(QStringLiteral("s2"))).cells[AttendanceRows::agent].toolTip, QStringLiteral("Currently timed in"));
    EXPECT_EQ(model->row(model->rowOf(QStringLiteral("s3"))).cells[AttendanceRows::agent].text, QStringLiteral("Unknown"));

    int changes = 0;
    // One counter listens to every signal through which rows could be changed or rebuilt, so a
    // refresh by whichever route shows up as a nonzero count.
    const auto count = [&changes] { ++changes; };
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, count);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, count);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, count);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, count);
    QObject::connect(model, &QAbstractItemModel::modelReset, model, count);
    clock.advance(AttendanceMonitorView::kTick);
    settle();
    // 3930 s plus one tick has passed the 66-minute mark. The text moved while the model sent no
    // signal, so the delegate works out running time when asked instead of reading a stored cell.
    // Storing it in the cell would raise `dataChanged` on every tick.
    EXPECT_EQ(view->delegate()->hoursText(openHours), QStringLiteral("1:06"));
    EXPECT_EQ(changes, 0);
}

TEST_F(AttendanceUiTest, FiltersGoToTheProvidersAndResetBringsBackTheLastSevenDays) {
    start();
    signIn(AppRole::admin);
    auto* view = qobject_cast<AttendanceMonitorView*>(open<AttendanceScreen>(1280)->view());
    ASSERT_NE(view, nullptr);
    AttendanceFilterBar* bar = view->filterBar();
    // Taken before anything is chosen, so the reset is compared with the real starting filter,
    // dates included, and not with dates written into the test.
    const AttendanceFilter initial = container->read(attendanceFilterProvider);
    // Entry 0 of the agent list is "All agents", so entry 1 is the first real agent, here the user
    // with `kOwnId`.
    choose(bar->agent(), 1);
    choose(bar->status(), 3);
    bar->search()->setText(QStringLiteral("ana"));
    EXPECT_EQ(container->read(attendanceFilterProvider).userId, kOwnId);
    EXPECT_EQ(container->read(attendanceFilterProvider).status, AttendanceStatus::autoClosed);
    EXPECT_EQ(container->read(attendanceSearchProvider), QStringLiteral("ana"));
    // Checks that the choice reaches the backend as part of the query, and is not merely kept in
    // the provider.
    ASSERT_TRUE(waitFor([&] { return lastQuery(QStringLiteral("/attendance")).contains(QLatin1String("status=eq.auto_closed")); }));

    choose(bar->agent(), 0);  // "All agents"
    EXPECT_EQ(container->read(attendanceFilterProvider).userId, std::nullopt);
    // The agent is already cleared by now, so what the reset has to undo is the status and the
    // search. The search lives in a provider of its own, which is why it is checked apart from the
    // filter.
    bar->resetButton()->click();
    EXPECT_EQ(container->read(attendanceFilterProvider), initial);
    EXPECT_EQ(container->read(attendanceSearchProvider), QString());
    EXPECT_EQ(bar->search()->text(), QString());
}

TEST_F(AttendanceUiTest, AFailedListShowsItsErrorAndNoCount) {
    // Set before `start()`, so the first read of the list already fails and no earlier rows can
    // supply a count.
    listStatus = 500;
    start();
    signIn(AppRole::admin);
    auto* view = qobject_cast<AttendanceMonitorView*>(open<AttendanceScreen>(1280)->view());
    ASSERT_TRUE(waitFor([&] { return view->table()->page() == DataTable::Page::error; }));
    EXPECT_TRUE(view->countLabel()->text().isEmpty());
}

// A correction saves only a session that could have happened, and the day of the time out is the
// user's explicit choice: an Out before In is an error, never a day-long shift ending tomorrow.
TEST_F(AttendanceUiTest, ACorrectionSavesOnlyTimesThatCouldHaveHappened) {
    // The clock stands at noon on this day, which fixes what counts as the future: a time out at
    // 12:01 is one minute too late.
    const QDate today(2025, 1, 2);
    const QDate yesterday = today.addDays(-1);
    clock.setNow(QDateTime(today, QTime(12, 0)));
    const auto at = [](const QDate& day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); };
    const QString beforeIn = QStringLiteral("Time out must be after time in; tick Next day for a shift past midnight");
    using Steps = std::function<void(AttendanceCorrectionDialog&)>;
    struct Case {
        const char* name;
        // The dialog opens on this pair; `steps` then plays the user's edits before the results
        // are compared.
        QDateTime timeIn;
        std::optional<QDateTime> timeOut;
        Steps steps;
        // Filled in for refused cases too, because the dialog keeps an impossible choice and
        // explains it instead of dropping it.
        std::optional<QDateTime> savedOut;  // what the dialog holds at the end
        std::optional<QString> inError;
        std::optional<QString> outError;
        QString length;  // empty: not shown
    } const cases[] = {
        {"out before in on the same day", at(today, 1, 20), std::nullopt, [](auto& d) { d.pickTimeOut(QTime(0, 20)); },
         at(today, 0, 20), std::nullopt, beforeIn, {}},
        {"the next day chosen: an overnight hour", at(yesterday, 23, 20), std::nullopt,
         [](auto& d) {
             // The time in is Jan 1, 23:20. With the box ticked, 0:20 falls on Jan 2, which gives
             // one hour; on the same day it would lie 23 hours before the time in.
             d.nextDayBox()->setChecked(true);
             d.pickTimeOut(QTime(0, 20));
         },
         at(today, 0, 20), std::nullopt, std::nullopt, QStringLiteral("Length 1 h 0 m")},
        {"a time out in the future", at(today, 1, 20), std::nullopt, [](auto& d) { d.pickTimeOut(QTime(12, 1)); },
         at(today, 12, 1), std::nullopt, QStringLiteral("Time out cannot be in the future"), {}},
        {"a time in in the future", at(today, 1, 20), std::nullopt, [](auto& d) { d.pickTimeIn(QTime(13, 0)); }, std::nullopt,
         QStringLiteral("Time in cannot be in the future"), std::nullopt, {}},
        {"a wrong 23 h row put back on its day", at(yesterday, 1, 20), at(today, 0, 20),
         [](auto& d) {
             // The box starts out ticked because the stored time out lies on the day after the
             // time in: Jan 1, 1:20 to Jan 2, 0:20 is 23 hours.
             EXPECT_TRUE(d.nextDayBox()->isChecked());
             EXPECT_EQ(d.outDateLabel()->text(), QStringLiteral("Jan 2, 2025"));
             EXPECT_EQ(d.lengthLabel()->text(), QStringLiteral("Length 23 h 0 m"));
             // Unticking keeps the clock time and moves only the day, so the time out becomes Jan
             // 1, 0:20, an hour before the time in. Picking 2:20 then gives the one-hour session.
             d.nextDayBox()->setChecked(false);
             EXPECT_EQ(d.outError()->message(), QStringLiteral("Time out must be after time in; tick Next day for a shift past midnight"));
             d.pickTimeOut(QTime(2, 20));
         },
         at(yesterday, 2, 20), std::nullopt, std::nullopt, QStringLiteral("Length 1 h 0 m")},
        {"a closed session keeps its own day when nothing is changed", at(yesterday, 9, 0), at(yesterday, 17, 30), [](auto&) {},
         at(yesterday, 17, 30), std::nullopt, std::nullopt, QStringLiteral("Length 8 h 30 m")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttendanceRecord record;
        record.id = QStringLiteral("s1");
        record.timeIn = c.timeIn;
        record.timeOut = c.timeOut;
        record.date = c.timeIn.date().startOfDay();
        AttendanceCorrectionDialog dialog(record, AttendanceRules::desk(), clock, window.get());
        dialog.show();
        EXPECT_EQ(dialog.inDateLabel()->text(), Fmt::date(c.timeIn));
        c.steps(dialog);
        EXPECT_EQ(dialog.timeOut(), c.savedOut);
        EXPECT_EQ(dialog.inError()->message(), c.inError);
        EXPECT_EQ(dialog.outError()->message(), c.outError);
        // `isVisibleTo` asks whether the label itself is hidden within the dialog. A hidden label
        // is compared as an empty text, so leftover text in it does not count as a shown length.
        EXPECT_EQ(dialog.lengthLabel()->isVisibleTo(&dialog) ? dialog.lengthLabel()->text() : QString(), c.length);

        // With a reason given, a time error is the only thing that can still keep the dialog open
        // after the click.
        dialog.reasonField()->setPlainText(QStringLiteral("Forgot"));
        dialog.actionButton()->click();
        EXPECT_EQ(dialog.isVisible(), c.inError || c.outError) << "a refused correction keeps the dialog open";
    }
}

// The time out is left unset throughout, so an open session can be corrected without closing it;
// the reason is the one thing that blocks the save.
TEST_F(AttendanceUiTest, ACorrectionWithoutAReasonSaysItIsRequired) {
    AttendanceRecord open;
    open.timeIn = clock.now().addSecs(-3600);
    open.date = open.timeIn.toLocalTime().date().startOfDay();
    AttendanceCorrectionDialog dialog(open, AttendanceRules::desk(), clock, window.get());
    EXPECT_EQ(dialog.outButton()->text(), QStringLiteral("Set out"));
    dialog.show();
    // Spaces alone count as no reason, and the reason returned at the end has its outer spaces
    // removed.
    dialog.reasonField()->setPlainText(QStringLiteral("   "));
    dialog.actionButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.reasonError()->message(), QStringLiteral("Reason is required"));
    dialog.reasonField()->setPlainText(QStringLiteral(" Forgot "));
    // The message goes away as soon as the text is valid, before the button is pressed again.
    EXPECT_EQ(dialog.reasonError()->message(), std::nullopt);
    dialog.actionButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.reason(), QStringLiteral("Forgot"));
}

TEST_F(AttendanceUiTest, TheMonitorDownloadsTheListedSessionsAndSavesACorrectionFromTheRow) {
    const QDateTime now = clock.now();
    list = Json::array({
        sessionRow(QStringLiteral("s1"), QStringLiteral("u1"), now.addSecs(-3600), std::nullopt, std::nullopt, "active", named("Ana Cruz")),
        sessionRow(QStringLiteral("s2"), QStringLiteral("u2"), now.addSecs(-90000), now.addSecs(-60000), 8, "completed", named("Ben Ramos")),
    });
    start();
    signIn(AppRole::admin);
    auto* screen = open<AttendanceScreen>(1280);
    auto* view = qobject_cast<AttendanceMonitorView*>(screen->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->table()->page() == DataTable::Page::rows; }));

    // "Download Excel" saves the listed sessions as a workbook.
    view->exportButton()->click();
    ASSERT_TRUE(waitFor([&] { return !QDir(downloads.path()).entryList(QDir::Files).isEmpty(); }));
    const QStringList files = QDir(downloads.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // A prefix is compared because `fileName` gives the name without an extension.
    EXPECT_TRUE(files.first().startsWith(AttendanceWorkbook::fileName(now.toLocalTime().date()))) << files.first().toStdString();
    QFile saved(QDir(downloads.path()).filePath(files.first()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    zelmo::xlsx::Workbook workbook(saved.readAll());
    std::optional<zelmo::xlsx::SheetReader> sheet = workbook.sheet(workbook.sheetNames().value(0));
    ASSERT_TRUE(sheet);
    QStringList agents;
    while (sheet->next()) {
        // An empty row has no first cell to index, and a cell may also be blank or hold a number.
        // All of these become an empty string, so the list keeps one entry per row and a stray row
        // would show up in the comparison.
        const auto& cell = sheet->row().empty() ? std::nullopt : sheet->row()[0];
        agents << (cell && std::holds_alternative<QString>(*cell) ? std::get<QString>(*cell) : QString());
    }
    EXPECT_EQ(agents, (QStringList{"Agent", "Ana Cruz", "Ben Ramos"}));
    ASSERT_TRUE(waitFor([&] {
        return toastText() == QStringLiteral("2 sessions exported to %1 in %2.").arg(files.first(), QDir(downloads.path()).dirName());
    }));

    // The row's "Correct times" opens the correction; saving it writes the reason and reloads the list.
    const size_t listReads = sent(QStringLiteral("/attendance"), "GET").size();
    DataTable* table = view->table();
    const int row = table->model()->rowOf(QStringLiteral("s2"));
    const QModelIndex actions = table->model()->index(row, AttendanceRows::actions);
    auto* delegate = static_cast<DataTableDelegate*>(table->view()->itemDelegate());
    // The row's actions are drawn by the delegate and are not buttons of their own, so the click
    // goes to the table's viewport, at the centre of the rectangle the delegate reports for action
    // 0.
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                      delegate->actionRect(table->view()->visualRect(actions), actions, 0).center());
    // Looked up again on every poll, since the dialog does not have to exist yet when the click
    // returns.
    AttendanceCorrectionDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        dialog = view->findChild<AttendanceCorrectionDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->reasonField()->setPlainText(QStringLiteral("Badge reader was down"));
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/attendance"), "PATCH").empty(); }));
    const supabase::HttpRequest patch = sent(QStringLiteral("/attendance"), "PATCH").back();
    // The correction must be limited to the clicked row; the filter on s2 shows that the row's
    // key, not its position, went into the request.
    EXPECT_TRUE(supabase::test::decodedQuery(patch).contains(QStringLiteral("id=eq.s2")));
    EXPECT_EQ(bodyOf(patch).value("correction_reason", ""), "Badge reader was down");
    ASSERT_TRUE(waitFor([&] { return toastText() == QStringLiteral("Correction saved."); }));
    EXPECT_TRUE(waitFor([&] { return sent(QStringLiteral("/attendance"), "GET").size() > listReads; }));
}

// One closed session with every exported kind of value, and one open session with just a date, a
// time in and a status, so the blanks for time out and hours can be checked next to a full row.
TEST(AttendanceWorkbookTest, WritesTenColumnsWithBlanksForOpenSessionsAndTheStoredNumber) {
    AttendanceRecord closed;
    closed.fullName = QStringLiteral("=HYPERLINK(\"x\")");
    closed.role = AppRole::agent;
    closed.agentType = AgentType::outsource;
    closed.date = QDate(2025, 3, 4).startOfDay();
    closed.timeIn = QDateTime(QDate(2025, 3, 4), QTime(8, 5));
    closed.timeOut = QDateTime(QDate(2025, 3, 4), QTime(16, 5));
    closed.totalHours = 8;
    AttendanceRecord open;
    open.date = QDate(2025, 3, 5).startOfDay();
    open.timeIn = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    open.status = AttendanceStatus::active;

    QTemporaryDir scratch;
    zelmo::xlsx::Workbook workbook(AttendanceWorkbook::build({closed, open}, AttendanceRules::desk()).encode(scratch.path()));
    std::optional<zelmo::xlsx::SheetReader> sheet = workbook.sheet(workbook.sheetNames().value(0));
    ASSERT_TRUE(sheet);
    std::vector<zelmo::xlsx::SheetReader::Row> rows;
    while (sheet->next()) {
        // Copies the row, because the reader moves on with each `next()` and the checks below need
        // all rows together.
        rows.push_back(sheet->row());
    }
    ASSERT_EQ(rows.size(), 3u);
    // A short row, a blank cell and a number all come back as an empty string here. The hours
    // column holds a number, so it is read from `rows` directly.
    const auto text = [&](size_t row, size_t column) {
        const auto& cell = rows[row].size() > column ? rows[row][column] : std::nullopt;
        return cell && std::holds_alternative<QString>(*cell) ? std::get<QString>(*cell) : QString();
    };
    ASSERT_EQ(rows[0].size(), 10u);
    EXPECT_EQ(text(0, 0), QStringLiteral("Agent"));
    EXPECT_EQ(text(0, 9), QStringLiteral("Correction reason"));
    EXPECT_EQ(text(1, 0), QStringLiteral("=HYPERLINK(\"x\")"));  // stays text
    EXPECT_EQ((QStringList{text(1, 1), text(1, 2), text(1, 3), text(1, 4), text(1, 7), text(1, 8)}),
              (QStringList{"Agent", "Outsource", "2025-03-04", "Mar 4, 8:05 AM", "Completed", "No"}));
    const auto& hours = rows[1][6];
    ASSERT_TRUE(hours);
    // A whole number such as 8 may be read back as an integer or as a double, and either is
    // accepted. What matters is that the cell is numeric, so a spreadsheet can add it up.
    const double stored = std::holds_alternative<double>(*hours) ? std::get<double>(*hours)
                                                                  : static_cast<double>(std::get<std::int64_t>(*hours));
    EXPECT_EQ(stored, 8.0);
    EXPECT_EQ(text(2, 5), QString());
    EXPECT_EQ(text(2, 6), QString());
    EXPECT_EQ(text(2, 7), QStringLiteral("Active"));
    EXPECT_EQ(AttendanceWorkbook::fileName(QDate(2025, 3, 4)), QStringLiteral("attendance-2025-03-04"));
}

}  // namespace

namespace {

// A message that appears under a field grows the open dialog: its buttons stay in view.
TEST_F(AttendanceUiTest, AnErrorUnderATimeGrowsTheDialogSoItsButtonsStayInView) {
    FitToWindow::install();
    window->move(0, 0);
    resizeWindow(1280, 720);
    clock.setNow(QDateTime(QDate(2025, 1, 2), QTime(12, 0)));
    AttendanceRecord open;
    open.timeIn = QDateTime(QDate(2025, 1, 2), QTime(1, 12));
    open.date = open.timeIn.date().startOfDay();
    auto* dialog = new AttendanceCorrectionDialog(open, AttendanceRules::desk(), clock, window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    settle();
    // Measured after `settle()`, when the first layout is done; otherwise the growth caused by
    // opening could be mistaken for growth caused by the message.
    const int before = dialog->height();
    // 0:20 lies before the time in at 1:12 on the same day, which brings up the error line.
    dialog->pickTimeOut(QTime(0, 20));
    settle();
    EXPECT_GT(dialog->height(), before);
    // A widget's own geometry is relative to its parent, so the button is mapped into the dialog's
    // coordinates before the two rectangles are compared.
    const QRect save(dialog->actionButton()->mapTo(dialog, QPoint(0, 0)), dialog->actionButton()->size());
    EXPECT_TRUE(dialog->rect().contains(save)) << save.y() << " " << dialog->height();
    // `WA_DeleteOnClose` makes this free the dialog, so the pointer must not be used afterwards.
    dialog->close();
}

}  // namespace

namespace {

// The company's rules as the backend sends them. The 720 minutes are the 12 hours that the dialog
// names as the longest session.
const Json kManila{{"time_zone", "Asia/Manila"}, {"day_start_hour", 0}, {"longest_session_minutes", 720}};

// An agent times in at 23:57 UTC: it is already the next day in Manila, the company's zone, where the
// backend dates the session. Whatever the desk's own zone, the pages show that day and its times on
// the company's clock, say which clock that is, and count "today" by the same day.
TEST_F(AttendanceUiTest, EveryDeskShowsTheSessionsDayAndTimesOnTheCompanysClock) {
    // Manila is eight hours ahead of UTC, so these instants read 7:57 AM and 8:23 AM on March 5
    // there. The 26 minutes between them are the 0.43 hours given in the row.
    const QDateTime timeIn(QDate(2026, 3, 4), QTime(23, 57), QTimeZone::utc());
    const QDateTime timeOut(QDate(2026, 3, 5), QTime(0, 23), QTimeZone::utc());
    struct Case {
        const char* desk;
    } const cases[] = {{"UTC"}, {"Asia/Manila"}, {"America/New_York"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desk);
        // Switches the desk's zone for this pass and has to come before any local date is worked
        // out.
        const DeskZone zone(c.desk);
        // Now is 00:24 UTC on March 5. A New York desk still has the evening of March 4, while the
        // business day is March 5, so a page that used the desk's date would ask for the wrong
        // day.
        clock.setNow(timeOut.addSecs(60));
        rules = kManila;
        Json row = sessionRow(QStringLiteral("s1"), kOwnId, timeIn, timeOut, 0.43, "completed", named("Dana Demo"));
        row["date"] = "2026-03-05";
        // The same row answers the agent's history, the monitor's list and the day's sessions, so
        // both pages and the count for today must agree about it.
        history = list = day = Json::array({row});
        agents = Json::array({Json{{"id", kOwnId.toStdString()}, {"presence", "available"}}});
        start();

        signIn(AppRole::agent);
        auto* mine = qobject_cast<MyAttendanceView*>(open<AttendanceScreen>(1280)->view());
        ASSERT_NE(mine, nullptr);
        // The range ends on the business day, and the session's row is read for it.
        ASSERT_TRUE(waitFor([&] { return lastQuery(QStringLiteral("/attendance")).contains(QLatin1String("date=lte.2026-03-05")); }))
            << lastQuery(QStringLiteral("/attendance")).toStdString();
        ASSERT_TRUE(waitFor([&] { return mine->table()->model()->rowOf(QStringLiteral("s1")) >= 0; }));
        // Days are carried as the start of that date on the desk's clock, so the company's March 5
        // is compared as a local midnight and not as the instant of midnight in Manila.
        EXPECT_EQ(container->read(myAttendanceRangeProvider).second, QDate(2026, 3, 5).startOfDay());
        const DataRow& mineRow = mine->table()->model()->row(mine->table()->model()->rowOf(QStringLiteral("s1")));
        EXPECT_EQ((QStringList{mineRow.cells[0].text, mineRow.cells[1].text, mineRow.cells[2].text}),
                  (QStringList{"Mar 5, 2026", "7:57 AM", "8:23 AM"}));
        EXPECT_EQ(mine->zoneLabel()->text(), QStringLiteral("Times in Asia/Manila (UTC+08:00)"));
        closeScreen();

        signIn(AppRole::admin);
        auto* monitor = qobject_cast<AttendanceMonitorView*>(open<AttendanceScreen>(1280)->view());
        ASSERT_NE(monitor, nullptr);
        // The filter is waited for because it takes on the business day once the rules have
        // arrived.
        ASSERT_TRUE(waitFor([&] { return container->read(attendanceFilterProvider).to == QDate(2026, 3, 5).startOfDay(); }));
        ASSERT_TRUE(waitFor([&] { return monitor->table()->model()->rowOf(QStringLiteral("s1")) >= 0; }));
        const DataRow& listed = monitor->table()->model()->row(monitor->table()->model()->rowOf(QStringLiteral("s1")));
        EXPECT_EQ((QStringList{listed.cells[AttendanceRows::date].text, listed.cells[AttendanceRows::timeIn].text,
                               listed.cells[AttendanceRows::timeOut].text}),
                  (QStringList{"Mar 5, 2026", "7:57 AM", "8:23 AM"}));
        EXPECT_EQ(monitor->zoneLabel()->text(), QStringLiteral("Times in Asia/Manila (UTC+08:00)"));
        // The session closed on the business day counts as timed out today.
        ASSERT_TRUE(waitFor([&] { return container->read(attendanceSummaryProvider).hasValue(); }));
        EXPECT_EQ(container->read(attendanceSummaryProvider).value().timedOutToday, 1);
        EXPECT_EQ(AttendanceWorkbook::fileName(container->read(businessTodayProvider).value().date()),
                  QStringLiteral("attendance-2026-03-05"));
        closeScreen();
    }
}

// The dialog knows the longest a session may last and says it before Save; a refusal from the backend
// keeps the dialog open with what was typed and the backend's words. Enter in the reason saves.
TEST_F(AttendanceUiTest, ACorrectionSaysTheLongestShiftAndARefusalKeepsWhatWasTyped) {
    // Puts the desk in the company's zone, so the local times written below are also times on the
    // company's clock.
    const DeskZone zone("Asia/Manila");
    clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(12, 0)));
    AttendanceRecord record;
    record.id = QStringLiteral("s1");
    record.timeIn = QDateTime(QDate(2026, 3, 2), QTime(11, 0));
    record.date = record.timeIn.date().startOfDay();
    AttendanceCorrectionDialog dialog(record, AttendanceRules::fromMap(kManila), clock, window.get());
    int saves = 0;
    std::optional<AttendanceCorrectionDialog::Correction> saved;
    bool refuse = true;
    // The lambda is a coroutine because of its `co_return`, so the exception travels inside the
    // task to the dialog that awaits it. It captures `refuse` by reference, which lets the same
    // callback succeed later in the test.
    dialog.setSave([&](AttendanceCorrectionDialog::Correction correction) -> QCoro::Task<> {
        ++saves;
        saved = correction;
        if (refuse) {
            throw AppFailure(QStringLiteral("That time out is in the future."));
        }
        co_return;
    });
    dialog.show();
    EXPECT_EQ(dialog.longestLabel()->text(), QStringLiteral("A session lasts at most 12 h."));

    // 11:00 AM to 12:02 AM the next day: 13 h 2 m, said under the time out, and nothing is sent.
    dialog.nextDayBox()->setChecked(true);
    dialog.pickTimeOut(QTime(0, 2));
    EXPECT_EQ(dialog.outError()->message(), QStringLiteral("A session lasts at most 12 h 0 m; this one is 13 h 2 m"));
    dialog.reasonField()->setPlainText(QStringLiteral("Forgot"));
    dialog.actionButton()->click();
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(dialog.isVisible());

    // A reason of a zero-width space is no reason.
    dialog.pickTimeOut(QTime(22, 0));
    // With the box ticked, 22:00 would be tonight and still ahead of the clock. Unticked, it is
    // 22:00 on March 2, an 11-hour session within the limit, so the reason is all that is left to
    // refuse.
    dialog.nextDayBox()->setChecked(false);
    // Qt does not treat U+200B as white space, so trimming alone would leave a reason that looks
    // empty but is not.
    dialog.reasonField()->setPlainText(QString(QChar(0x200B)) + QStringLiteral(" "));
    dialog.actionButton()->click();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(dialog.reasonError()->message(), QStringLiteral("Reason is required"));

    // Enter in the reason saves (Shift+Enter starts a line); the refusal keeps everything in place.
    dialog.reasonField()->setPlainText(QStringLiteral("Forgot"));
    dialog.reasonField()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.reasonField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(dialog.reasonField()->toPlainText(), QStringLiteral("Forgot\n"));
    EXPECT_EQ(saves, 0);
    // Takes back the new line from Shift+Enter, so the plain Enter that follows saves exactly
    // "Forgot".
    QTest::keyClick(dialog.reasonField(), Qt::Key_Backspace);
    QTest::keyClick(dialog.reasonField(), Qt::Key_Return);
    // The save runs as a task, so its refusal is shown only after pending work has been processed.
    settle();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.saveError()->message(), QStringLiteral("That time out is in the future."));
    EXPECT_EQ(dialog.reasonField()->toPlainText(), QStringLiteral("Forgot"));
    EXPECT_EQ(dialog.timeOut(), QDateTime(QDate(2026, 3, 2), QTime(22, 0)));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->reason, QStringLiteral("Forgot"));

    refuse = false;
    // Nothing is typed again before this click, so the second save succeeds with the entries that
    // were kept after the refusal.
    dialog.actionButton()->click();
    settle();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(dialog.isVisible());
}

// The same session reads the same on the figures and on its row: time worked as h:mm.
TEST_F(AttendanceUiTest, HoursReadAsTimeWorkedOnTheFiguresAndTheRows) {
    // 602 minutes are 10.0333 hours, stored as 10.03. Turned back, that is 601.8 minutes, so
    // cutting off the fraction would read 10:01; the minutes have to be rounded to give 10:02.
    const QDateTime now = clock.now();
    // 10 h 2 m, which the backend stores as 10.03 hours.
    history = Json::array({sessionRow(QStringLiteral("s1"), kOwnId, now.addSecs(-20 * 3600), now.addSecs(-20 * 3600 + 602 * 60), 10.03,
                                      "completed")});
    start();
    signIn(AppRole::agent);
    auto* view = qobject_cast<MyAttendanceView*>(open<AttendanceScreen>(1280)->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->table()->model()->rowOf(QStringLiteral("s1")) >= 0; }));
    EXPECT_EQ(view->table()->model()->row(0).cells[3].text, QStringLiteral("10:02"));
    auto* figures = view->figures()->findChild<StatCardRow*>();
    ASSERT_NE(figures, nullptr);
    // The bars separate the texts of a card, so matching them on both sides requires a text that
    // is exactly 10:02 and not one that merely contains it.
    EXPECT_TRUE(statTexts(figures).value(0).contains(QLatin1String("|10:02|"))) << statTexts(figures).join(u',').toStdString();
}

}  // namespace
