// The attendance monitor and its export:
//   backend/run start DIR; source DIR/env; workforce_bench
// Targets (medians): another client's time in heard, and the monitor's list and day figures loaded
// again, < 250 ms with 500 sessions of 200 agents; a 30-second tick over 500 rows < 5 ms with no row
// made again; 500 sessions to workbook bytes < 60 ms, 10,000 < 600 ms. The offscreen and export
// figures run without a backend; the agents and sessions of a run are removed after it (and before
// it, after an interrupted run).
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/attendance_rows.h"
#include "features/attendance/presentation/attendance_table_delegate.h"
#include "features/attendance/presentation/attendance_workbook.h"
#include "features/auth/application/session_controller.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include "base/manual_clock.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zelmo;
using bench::BenchBackend;
using bench::median;
using bench::msSince;
using bench::OwnerSql;
using bench::Steady;
using zelmo::testing::await;

// Measures the attendance feature in three parts and prints each median beside its target. The
// export and tick parts feed made-up records straight to the workbook builder and to a monitor
// view whose providers are all overridden, so they need no server. The backend part fills a
// database with agents and sessions, watches the list and the summary as an admin, and times how
// long another account's change takes to reach both. It comes last in main and returns early when
// there is no backend, so the other figures are printed either way.
constexpr const char* kProgram = "workforce_bench";
constexpr int kRuns = 15;
constexpr int kAgents = 200;
// The backend part inserts 100 open sessions and two closed ones for each of the first (500 - 100)
// / 2 = 200 agents, 500 in all. That uses every one of the kAgents people, so raising this number
// alone would leave the inserted list short.
constexpr int kSessions = 500;

// A figure equal to its target counts as missed. A miss only adds a word to the printed line; it
// does not change the exit code.
void report(const char* what, double ms, double target) {
    std::printf("%-60s %8.2f ms  (target < %.0f ms)%s\n", what, ms, target, ms < target ? "" : "  MISSED");
}

// Times each call on its own, with no warm-up call left out, so the first and possibly slowest run
// is among the kRuns samples.
double medianOf(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Steady::now();
        run();
        times.push_back(msSince(start));
    }
    return median(std::move(times));
}

// `count` sessions of `agents` people over the last three days, a fifth of them still open.
std::vector<AttendanceRecord> sessions(int count, int agents, const QDateTime& now) {
    std::vector<AttendanceRecord> records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        AttendanceRecord r;
        r.id = QStringLiteral("s%1").arg(i);
        r.userId = QStringLiteral("u%1").arg(i % agents);
        // Each record starts 173 seconds before the previous one, so the list runs from newest to
        // oldest: record 0 began 10 minutes before now, record 499 about 24.1 hours before.
        r.timeIn = now.addSecs(-600 - 173 * i);
        r.date = r.timeIn.date().startOfDay();
        if (i % 5 != 0) {
            r.timeOut = r.timeIn.addSecs(8 * 3600 + 60 * (i % 50));
            // Kept in step with timeOut above: record 7 lasts 8 hours and 420 seconds, which is 8
            // + 7 / 60.0, about 8.12 hours. Dividing by 60.0 keeps the fraction that integer
            // division would drop.
            r.totalHours = 8 + (i % 50) / 60.0;
            r.status = AttendanceStatus::completed;
        } else {
            // An open session keeps the default timeOut and totalHours.
            r.status = AttendanceStatus::active;
        }
        r.fullName = QStringLiteral("Bench Agent %1").arg(i % agents);
        r.role = AppRole::agent;
        // Depends on the record and not on the agent, so one person can appear under both types:
        // u0 is outsource in record 0 and zelmo in record 200.
        r.agentType = i % 3 ? AgentType::zelmo : AgentType::outsource;
        r.presence = AgentPresence::available;
        records.push_back(r);
    }
    return records;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget; true would swallow the paint being counted.
        return false;
    }
};

void benchTick() {
    // Declared before the container and the view, which use it by pointer, so that it outlives
    // both.
    ManualClock clock(QDateTime::currentDateTimeUtc());
    const std::vector<AttendanceRecord> records = sessions(kSessions, kAgents, clock.now());
    state::ProviderContainer container({
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(attendanceListProvider, records),
        state::overrideWithValue(attendanceSummaryProvider, AttendanceSummary{kAgents, 100, 50, 300, 0, 7.5}),
        state::overrideWithValue(timedInUserIdsProvider, QSet<QString>{QStringLiteral("u0"), QStringLiteral("u5")}),
        state::overrideWithValue(currentSessionProvider, std::optional<AttendanceRecord>()),
    });
    AttendanceMonitorView view(container);
    view.resize(1400, 900);
    view.show();
    // Lets the first showing settle before the counters below are attached, so that building the
    // table is not counted as work of a tick.
    bench::frame();
    DataTableModel* model = view.table()->model();
    int rowChanges = 0;
    const auto count = [&rowChanges] { ++rowChanges; };
    // Each signal adds one however many rows it covers, so the printed number is zero only when
    // none of these four signals came during the ticks.
    QObject::connect(model, &QAbstractItemModel::dataChanged, count);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(model, &QAbstractItemModel::modelReset, count);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, count);
    PaintCounter counter;
    // Qt item views draw their rows on the viewport, so the paint events go there and not to the
    // view itself.
    view.table()->view()->viewport()->installEventFilter(&counter);
    // The sample covers both the clock's step and the frame after it. The two counters run on over
    // all kRuns ticks, so they are totals and not per-tick figures.
    const double tick = medianOf([&] {
        clock.advance(AttendanceMonitorView::kTick);
        bench::frame();
    });
    report("30-second tick over 500 rows (Hours column repainted)", tick, 5);
    std::printf("%-60s %8d\n", "rows made again during the ticks", rowChanges);
    std::printf("%-60s %8d\n", "repaints of the rows during the ticks", counter.paints);
}

void benchExport() {
    const QDateTime now = QDateTime::currentDateTime();
    QTemporaryDir scratch;
    for (const auto& [count, target] : {std::pair{500, 60.0}, std::pair{10'000, 600.0}}) {
        const std::vector<AttendanceRecord> records = sessions(count, kAgents, now);
        // The records are made outside the timed call, so a sample holds only building the
        // workbook and encoding it. An empty result is reported on stderr but its time still
        // counts.
        const double ms = medianOf([&] {
            if (AttendanceWorkbook::build(records, AttendanceRules::desk()).encode(scratch.path()).isEmpty()) {
                std::fprintf(stderr, "%s: empty workbook\n", kProgram);
            }
        });
        const QByteArray what = QStringLiteral("export of %1 sessions to workbook bytes").arg(count).toUtf8();
        report(what.constData(), ms, target);
    }
}

// Goes by the email prefix, so it also finds users left by an earlier run. The inserts and selects
// in benchMonitor use the same prefix and must change with it.
void removeRun(OwnerSql& owner) { owner.run(QStringLiteral("delete from auth.users where email like 'bench-attendance-%'")); }

void benchMonitor() {
    if (!BenchBackend::available(kProgram)) {
        return;
    }
    OwnerSql owner(kProgram);
    if (!owner.ok()) {
        return;
    }
    removeRun(owner);
    owner.run(QStringLiteral("with made as (insert into auth.users (id, email, encrypted_password, email_confirmed_at) "
                             "select gen_random_uuid(), 'bench-attendance-' || g || '@zelmo.local', '', now() "
                             "from generate_series(1, %1) g returning id, email) "
                             "insert into public.profiles (id, full_name, email, role, agent_type, presence) "
                             "select id, 'Bench ' || email, email, 'agent', 'zelmo', 'available' from made")
                  .arg(kAgents));
    // Closed sessions over the last three days, then one open session for the first 100 agents.
    owner.run(QStringLiteral("insert into public.attendance (user_id, date, time_in, time_out, status) "
                             "select p.id, current_date, now() - make_interval(hours => 30 + g), now() - make_interval(hours => 22 + g), "
                             "'completed' from (select id, row_number() over (order by email) n from public.profiles "
                             "where email like 'bench-attendance-%') p cross join generate_series(1, 2) g where p.n <= %1")
                  .arg((kSessions - 100) / 2));
    // These sessions began an hour ago, while the closed ones ended at least 23 hours ago, so an
    // agent's open session never overlaps a closed one.
    owner.run(QStringLiteral("insert into public.attendance (user_id, date, time_in, status) "
                             "select id, current_date, now() - interval '1 hour', 'active' from public.profiles "
                             "where email like 'bench-attendance-%' order by email limit 100"));
    // Refreshes the planner's statistics after the bulk inserts, so that queries are planned for
    // the table as it now is.
    owner.run(QStringLiteral("analyze public.attendance"));

    const auto admin = BenchBackend::signedInClient();
    const QString adminId = admin->auth().currentUserId().value_or(QString());
    Profile::Fields fields;
    fields.id = adminId;
    fields.fullName = QStringLiteral("Bench Admin");
    fields.role = AppRole::admin;
    state::ProviderContainer container({
        state::overrideWithValue(supabaseClientProvider, admin.get()),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWithValue(currentProfileProvider, std::optional<Profile>(Profile(fields))),
    });
    int lists = 0;
    int summaries = 0;
    auto listWatch = container.listen(attendanceListProvider, [&](const state::AsyncValue<std::vector<AttendanceRecord>>& v) {
        // A value still marked as refreshing is not counted, so a wait ends on a finished load and
        // not on the start of one.
        lists += v.hasValue() && !v.isRefreshing() ? 1 : 0;
    });
    auto summaryWatch = container.listen(attendanceSummaryProvider, [&](const state::AsyncValue<AttendanceSummary>& v) {
        summaries += v.hasValue() && !v.isRefreshing() ? 1 : 0;
    });
    // Both first loads should be in before timing starts, or one of them could pass for the reload
    // that run 0 waits for.
    zelmo::testing::pumpUntil([&] { return lists > 0 && summaries > 0; }, 15000);
    const std::size_t listed = container.read(attendanceListProvider).valueOrNull().value_or(std::vector<AttendanceRecord>()).size();
    std::printf("%-60s %8zu\n", "sessions in the monitor's list", listed);

    const auto agent = BenchBackend::signedInClient(QStringLiteral("agent@zelmo.local"));
    AttendanceRepository own(*agent);
    // Clears every session of this account, so that run 0 can time in. The account lies outside
    // the bench prefix, so removeRun does not cover it.
    owner.run(QStringLiteral("delete from public.attendance where user_id = '%1'").arg(agent->auth().currentUserId().value_or(QString())));
    std::vector<double> heard;
    for (int i = 0; i < kRuns; ++i) {
        const int listsBefore = lists;
        const int summariesBefore = summaries;
        const auto start = Steady::now();
        // Even runs time in and odd runs time out, so each call finds the state the previous one
        // left. With 15 runs the last is a time in, and its open session is deleted after the
        // loop.
        if (i % 2 == 0) {
            await(own.timeIn());
        } else {
            await(own.timeOut());
        }
        // Both counters must pass the values taken before the write, so the slower of the two
        // reloads sets the sample, which also includes the write itself.
        zelmo::testing::pumpUntil([&] { return lists > listsBefore && summaries > summariesBefore; }, 10000);
        heard.push_back(msSince(start));
    }
    report("another client's time in/out -> list and figures reloaded", median(heard), 250);
    owner.run(QStringLiteral("delete from public.attendance where user_id = '%1'").arg(agent->auth().currentUserId().value_or(QString())));
    removeRun(owner);
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    benchExport();
    benchTick();
    benchMonitor();
    return 0;
}
