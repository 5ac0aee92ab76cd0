// The reports' figures: counting alone on synthetic rows (target < 60 ms median for all three), and the
// repository's three operations over 90 days through a local backend (target < 2 s median together):
//   reports_bench                       counting only
//   source DIR/env; reports_bench       counting, then the backend's rows as the demo admin
// Against the backend the run first tops the range up, as the database owner, to 15,000 bookings in the
// demo's categories and 30,000 leads (removed after the run); the calls are the demo's
// (`zelmo-seed-demo --calls 80000` gives about 60,000 in 90 days).
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "features/reports/data/reports_repository.h"
#include "features/reports/domain/report_counting.h"

#include "testing/await.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <string>

namespace {

using namespace zelmo;
using bench::BenchFigures;
using bench::msSince;
using bench::Steady;

// Times the three report calculations twice over: first in memory on generated JSON rows, then, if
// a backend is configured, as repository reads over the same 90-day range. The in-memory part also
// checks the sizes of its results and ends the program on a mismatch. The backend part clears rows
// left under its own name prefix, tops the tables up, reads five times and clears again. Both
// parts add their samples to one BenchFigures, which is printed at the very end.
constexpr int kRuns = 15;
constexpr int kDays = 90;

struct Rows {
    Json profiles = Json::array();
    Json calls = Json::array();
    Json bookings = Json::array();
    Json leads = Json::array();
};

// Builds the rows once, ahead of the timing. Owners are dealt out by n % 60, and 60 divides by 3
// and 4, so the calls of one agent are alike: p0 has only inbound calls without talk time, p1 only
// outbound calls of 90 seconds.
Rows synthetic(const QDateTime& from) {
    Rows rows;
    for (int n = 0; n < 60; ++n) {
        rows.profiles.push_back({{"id", "p" + std::to_string(n)}, {"full_name", "Agent " + std::to_string(n)}});
    }
    for (int n = 0; n < 60'000; ++n) {
        // Spaces the calls 129.6 seconds apart, rounded down: call 1 is 129 seconds after the
        // start and call 59,999 is 7,775,870 seconds after it, still inside the 7,776,000 seconds
        // of 90 days. The cast comes first because the product would overflow an int.
        const QDateTime at = from.addSecs(static_cast<qint64>(n) * kDays * 86'400 / 60'000);
        rows.calls.push_back({{"id", std::to_string(n)}, {"direction", n % 3 == 0 ? "inbound" : "outbound"},
                              {"status", "completed"}, {"talk_time_seconds", n % 4 == 0 ? 0 : 90},
                              {"started_at", at.toUTC().toString(Qt::ISODate).toStdString()},
                              {"user_id", "p" + std::to_string(n % 60)}});
    }
    const char* statuses[] = {"confirmed", "rejected", "pending", "calling"};
    // Gives 3,750 bookings to each of the four statuses and 1,250 to each of the twelve
    // categories.
    for (int n = 0; n < 15'000; ++n) {
        rows.bookings.push_back({{"id", std::to_string(n)}, {"booking_status", statuses[n % 4]},
                                 {"agent_id", "p" + std::to_string(n % 60)},
                                 {"booking_categories", {{"name", "Category " + std::to_string(n % 12)}}}});
    }
    for (int n = 0; n < 30'000; ++n) {
        rows.leads.push_back({{"id", std::to_string(n)}, {"assigned_agent_id", "p" + std::to_string(n % 60)},
                              {"call_status", n % 2 == 0 ? "new" : "called"}});
    }
    return rows;
}

// The run's own rows are named "Reports bench …".
void removeVolume(bench::OwnerSql& sql) {
    // Bookings go before categories, because the added bookings can point at added categories
    // through category_id.
    sql.run(QStringLiteral("delete from public.bookings where name like 'Reports bench %'"));
    sql.run(QStringLiteral("delete from public.booking_categories where name like 'Reports bench %'"));
    sql.run(QStringLiteral("delete from public.contacts where full_name like 'Reports bench %'"));
}

// Bookings over the last 90 days up to 15,000 and leads up to 30,000, spread over the active agents.
void addVolume(bench::OwnerSql& sql) {
    // A subquery pasted into both inserts below, so that bookings and leads are dealt out over the
    // same array of agent ids.
    const QString agents = QStringLiteral("(select array_agg(id) from public.profiles where is_active and role = 'agent')");
    // Only the shortfall is inserted: with 14,000 bookings present, 1,000 are added. With 15,000
    // or more the result is 0, and generate_series(1, 0) yields no rows.
    const int bookings =
        qMax(0, 15'000 - sql.run(QStringLiteral("select count(*) from public.bookings where created_at > now() - interval '89 days'")).toInt());
    // Twelve categories, on a backend without the demo's too.
    sql.run(QStringLiteral("insert into public.booking_categories (name) "
                           "select 'Reports bench ' || n from generate_series(1, 12 - (select count(*) from public.booking_categories)) n"));
    // Has to run after the category insert, since it collects the category ids from the table. SQL
    // arrays start at 1, hence 1 + n % cardinality: with twelve categories, n = 11 takes the
    // twelfth and n = 12 the first again. The dates go back 0 to 88 days, so the new rows fall
    // inside the 89-day window counted above.
    sql.run(QStringLiteral(
                "with agents as (select %1 ids), categories as (select array_agg(id) ids from public.booking_categories) "
                "insert into public.bookings (name, category_id, agent_id, created_at) "
                "select 'Reports bench ' || n, categories.ids[1 + n % cardinality(categories.ids)], "
                "       agents.ids[1 + n % cardinality(agents.ids)], now() - (n % 89) * interval '1 day' "
                "  from generate_series(1, %2) n, agents, categories")
                .arg(agents)
                .arg(bookings));
    // Counts every lead whatever its age, unlike the bookings.
    const int leads = qMax(0, 30'000 - sql.run(QStringLiteral("select count(*) from public.leads")).toInt());
    // One statement makes a contact and a lead for it. The insert hands back only ids, so
    // row_number() supplies a fresh n for choosing the agent and the status. Contact 42 gets the
    // phone number +16460000042.
    sql.run(QStringLiteral(
                "with made as (insert into public.contacts (full_name, phone_primary) "
                "              select 'Reports bench ' || n, '+1646' || lpad(n::text, 7, '0') from generate_series(1, %1) n "
                "              returning id), "
                "     numbered as (select id, row_number() over () n from made), agents as (select %2 ids) "
                "insert into public.leads (contact_id, assigned_agent_id, call_status) "
                "select numbered.id, agents.ids[1 + n % cardinality(agents.ids)], (array['new', 'called'])[1 + n % 2] "
                "  from numbered, agents")
                .arg(leads)
                .arg(agents));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    // Goes back 89 days to local midnight, because today counts as the ninetieth day; the check on
    // points.size() below relies on that.
    const QDateTime from = now.date().addDays(-(kDays - 1)).startOfDay();
    BenchFigures figures;

    const Rows rows = synthetic(from);
    std::vector<double> counting;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Steady::now();
        const auto points = ReportCounting::callsByDay(rows.calls, from, now);
        const auto funnel = ReportCounting::bookingFunnel(rows.bookings);
        const auto agents = ReportCounting::agentPerformance(rows.profiles, rows.calls, rows.bookings, rows.leads);
        counting.push_back(msSince(start));
        // Checked in every run, outside the measured time, so that a fast but wrong count never
        // ends up as a figure.
        if (points.size() != kDays || funnel.total != 15'000 || agents.size() != 60) {
            std::fprintf(stderr, "reports_bench: wrong counts\n");
            return 1;
        }
    }
    figures.add("counting 60k calls, 15k bookings, 30k leads (ms)", counting, 60);

    // Without the variable the backend is not even probed, and the program still prints the
    // counting figures and returns 0.
    if (QProcessEnvironment::systemEnvironment().contains(QStringLiteral("ZELMO_BACKEND_URL")) &&
        bench::BenchBackend::available("reports_bench")) {
        bench::OwnerSql sql("reports_bench");
        if (!sql.ok()) {
            return 1;
        }
        removeVolume(sql);  // what an interrupted run left
        addVolume(sql);
        std::printf("backend: %s bookings in 90 days, %s leads, %s active profiles\n",
                    qPrintable(sql.run(QStringLiteral("select count(*) from public.bookings where created_at > now() - interval '89 days'"))),
                    qPrintable(sql.run(QStringLiteral("select count(*) from public.leads"))),
                    qPrintable(sql.run(QStringLiteral("select count(*) from public.profiles where is_active"))));
        // Declared before the repository, which gets only a raw pointer to it, so the client is
        // destroyed after its user.
        const auto client = bench::BenchBackend::signedInClient();
        ReportsRepository repository(client.get());
        std::vector<double> reads;
        int calls = 0;
        for (int run = 0; run < 5; ++run) {
            // All three at once, as the reports screen asks for them.
            const auto start = Steady::now();
            // A QCoro task starts running when it is called, not when it is awaited. Creating the
            // three before the first await lets them overlap, so the sample reflects the time
            // until the last one finishes rather than the sum of three separate reads.
            QCoro::Task<std::vector<DailyPoint>> readPoints = repository.callsByDay(from, now);
            QCoro::Task<BookingFunnel> readFunnel = repository.bookingFunnel(from, now);
            QCoro::Task<std::vector<AgentPerformance>> readAgents = repository.agentPerformance(from, now);
            const auto points = testing::await(std::move(readPoints));
            testing::await(std::move(readFunnel));
            testing::await(std::move(readAgents));
            reads.push_back(msSince(start));
            // Reset in each run, so the total printed below is that of the last run and not five
            // times too high.
            calls = 0;
            for (const DailyPoint& point : points) {
                calls += point.total();
            }
        }
        std::printf("backend: %d calls in the 90 days\n", calls);
        figures.add("three reads of 90 days through the gateway (ms)", reads, 2000);
        removeVolume(sql);
    }
    figures.print();
    return 0;
}
