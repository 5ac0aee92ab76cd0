// The client sheet against a local backend, signed in as the demo admin, offscreen:
//   backend/run start DIR; source DIR/env; client_sheet_bench
// The run adds a year (1999) with one month of 5,000 rows over fifteen days, one of them 2,000 rows and
// one 200, and two more columns, so the sheet shows 30; all of it is removed after the run (and before
// it, after an interrupted one). Targets (medians): the month's day list < 150 ms; the big day opened
// (read, model, first paint) < 400 ms; a scroll step < 8 ms with memory flat; a cell edit's round trip
// (write, reload, difference, repaint) < 200 ms on the big day and < 60 ms on the 200-row day.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/data/zelmo_repository.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "shared/providers/supabase_client_provider.h"

#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QFile>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

using namespace zelmo;
using namespace zelmo::bench;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

constexpr const char* kProgram = "client_sheet_bench";
constexpr int kRuns = 15;
constexpr int kYear = 1999;
constexpr int kBigDay = 2000;
constexpr int kSmallDay = 200;
constexpr int kOtherDays = 13;
constexpr int kOtherDayRows = 215;  // with the two above, 5,000 rows in the month

void removeRun(OwnerSql& sql) {
    // The year's months, days, rows and their history go with it.
    sql.run(QStringLiteral("delete from public.zelmo_years where year = %1").arg(kYear));
    sql.run(QStringLiteral("delete from public.zelmo_column_defs where column_key like 'bench\\_%'"));
}

// The month of the run; its id.
QString seed(OwnerSql& sql) {
    removeRun(sql);
    std::printf("seeding a month of %d rows...\n", kBigDay + kSmallDay + kOtherDays * kOtherDayRows);
    sql.run(QStringLiteral("insert into public.zelmo_column_defs (column_key, label, data_type, sort_order) values "
                           "('bench_extra_a', 'Bench A', 'text', -100), ('bench_extra_b', 'Bench B', 'number', -101)"));
    const QString year = sql.run(QStringLiteral("insert into public.zelmo_years (year) values (%1) returning id").arg(kYear));
    const QString month = sql.run(QStringLiteral("insert into public.zelmo_months (year_id, name, month_number, sort_order) "
                                                 "values ('%1', 'JANUARY', 1, 1) returning id")
                                      .arg(year));
    sql.run(QStringLiteral("insert into public.zelmo_days (month_id, day_date) "
                           "select '%1', date '%2-01-04' + g from generate_series(0, %3) g")
                .arg(month)
                .arg(kYear)
                .arg(kOtherDays + 1));
    sql.run(QStringLiteral("alter table public.zelmo_clients disable trigger realtime_capture"));
    // Every system column filled, a third of the rows with an agent, some colours and highlights, and
    // the extra columns in the extra data.
    sql.run(QStringLiteral(
                "insert into public.zelmo_clients (day_id, note_a, note_b, date_booked, site, tour_date, tour_time, "
                "primary_number, secondary_number, last_name, first_name, spouse_cohab, tf, sex, age, score, job, credit, "
                "income, marital, zip, gift1, email, agent_id, closer, verifier, status, row_color, cell_highlights, "
                "extra_data, sort_order) "
                "select d.id, 'Prefers a late tour ' || g, 'Second note ' || g, '%2-01-02', 'Site ' || g % 7, "
                "'%2-01-' || lpad((4 + d.n)::text, 2, '0'), lpad((8 + g % 10)::text, 2, '0') || ':30:00', "
                "'(212) 555-' || lpad((g % 10000)::text, 4, '0'), '(646) 555-' || lpad((g % 10000)::text, 4, '0'), "
                "(array['Stone','Rivera','Okafor','Lind','Marsh'])[1 + g % 5], (array['Ada','Ben','Cleo','Dev','Eli'])[1 + g % 5], "
                "'Spouse ' || g, 'T', (array['M','F'])[1 + g % 2], (30 + g % 40)::text, (600 + g % 200)::text, 'Job ' || g % 30, "
                "'Good', (40000 + g % 50000)::text, 'Married', lpad((10000 + g)::text, 5, '0'), 'Gift', "
                "'person' || g || '@example.com', case when g % 3 = 0 then (select id from public.profiles "
                "where email = 'agent@zelmo.local') end, 'Closer ' || g % 9, 'Verifier ' || g % 4, "
                "(array['BOOKED','CONFIRMED','CANCELLED'])[1 + g % 3], "
                "(array['white','green','yellow','white','blue'])[1 + g % 5], "
                "case when g % 11 = 0 then '{\"status\": \"red\"}'::jsonb else '{}'::jsonb end, "
                "jsonb_build_object('bench_extra_a', 'Extra ' || g, 'bench_extra_b', g), g "
                "from (select id, (row_number() over (order by day_date) - 1)::int as n from public.zelmo_days "
                "where month_id = '%1') d "
                "cross join lateral generate_series(1, case d.n when 0 then %3 when 1 then %4 else %5 end) g")
                .arg(month)
                .arg(kYear)
                .arg(kBigDay)
                .arg(kSmallDay)
                .arg(kOtherDayRows));
    sql.run(QStringLiteral("alter table public.zelmo_clients enable trigger realtime_capture"));
    sql.run(QStringLiteral("analyze public.zelmo_clients"));
    return month;
}

QString dayOf(OwnerSql& sql, const QString& month, int index) {
    return sql.run(QStringLiteral("select id from public.zelmo_days where month_id = '%1' order by day_date offset %2 limit 1")
                       .arg(month)
                       .arg(index));
}

// The resident memory of this process, in MiB.
double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : -1;
}

// Counts the settled answers of the picked day's rows (data or an error, not a load in progress).
class SettledRows {
public:
    explicit SettledRows(state::ProviderContainer& container)
        : m_subscription(container.listen(zelmoRowsProvider, [this](const state::AsyncValue<std::vector<ZelmoRow>>& rows) {
              if (!rows.isLoading() && !rows.isRefreshing()) {
                  ++m_count;
              }
          })) {}
    // Runs `change` and waits until the rows have settled on its result.
    bool after(const std::function<void()>& change) {
        const int before = m_count;
        change();
        return pumpUntil([&] { return m_count > before; }, 20000);
    }

private:
    int m_count = 0;
    state::ProviderSubscription m_subscription;
};

class SheetBench {
public:
    SheetBench(state::ProviderContainer& container, BenchFigures& figures, QString month, QString bigDay, QString smallDay)
        : m_container(container),
          m_figures(figures),
          m_month(std::move(month)),
          m_bigDay(std::move(bigDay)),
          m_smallDay(std::move(smallDay)),
          m_router({routing::Route{QStringLiteral("/"), [](const routing::RouteState&) -> QWidget* { return new QWidget; }}},
                   routing::RouterOptions{}),
          m_settled(container) {}

    void run() {
        dayList();
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_grid = new ZelmoGrid(m_container, m_router);
        layout->addWidget(m_grid);
        m_window.resize(1280, 800);
        m_window.show();
        // The month picked, as on the page: its day list (with the row counts) is loaded.
        m_container.notifier(selectedMonthProvider).set(m_month);
        pumpUntil([&] { return m_container.read(zelmoDaysProvider).hasValue(); }, 20000);
        pick(m_smallDay);
        dayOpen();
        scroll();
        edits(m_bigDay, kBigDay, 200);
        edits(m_smallDay, kSmallDay, 60);
    }

private:
    void dayList() {
        const std::shared_ptr<ZelmoRepository> repository = m_container.read(zelmoRepositoryProvider);
        std::vector<double> reads;
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Steady::now();
            const std::vector<ZelmoDay> days = await(repository->days(m_month));
            reads.push_back(msSince(start));
        }
        m_figures.add("day list of the month (15 days with row counts)", reads, 150);
    }

    // Picks `day` and waits until its rows are shown and painted.
    bool pick(const QString& day) {
        const bool settled = m_settled.after([&] { m_container.notifier(selectedDayProvider).set(day); });
        frame();
        m_window.repaint();
        return settled && m_grid->showsSheet();
    }

    void dayOpen() {
        std::vector<double> opens;
        for (int i = 0; i < kRuns; ++i) {
            pick(m_smallDay);
            const auto start = Steady::now();
            const bool shown = pick(m_bigDay) && m_grid->model()->rowCount() == kBigDay;
            opens.push_back(shown ? msSince(start) : 1e9);
        }
        m_figures.add("2,000-row day opened: read, model, first paint", opens, 400);
        const std::shared_ptr<ZelmoRepository> repository = m_container.read(zelmoRepositoryProvider);
        std::vector<double> reads;
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Steady::now();
            const std::vector<ZelmoRow> rows = await(repository->rows(m_bigDay));
            reads.push_back(msSince(start));
        }
        m_figures.add("  of which: the read (gateway, JSON, records)", reads);
    }

    void scroll() {
        const double before = residentMiB();
        const std::vector<double> steps = scrollSteps(*m_grid->view(), ZelmoGrid::kRowHeight, 400);
        m_figures.add("scroll step (3 rows) in 2,000 x 30, painted", steps, 8);
        std::printf("resident memory over 400 scroll steps: %.1f MiB -> %.1f MiB\n", before, residentMiB());
    }

    // Edits a cell of the day's first row through the repository, as the grid does, and waits for the
    // reloaded rows to be applied and painted.
    void edits(const QString& day, int rows, double target) {
        pick(day);
        const std::shared_ptr<ZelmoRepository> repository = m_container.read(zelmoRepositoryProvider);
        ZelmoColumn note;
        note.key = QStringLiteral("note_a");
        note.isSystem = true;
        std::vector<double> trips;
        for (int i = 0; i < kRuns; ++i) {
            const ZelmoRow row = m_grid->model()->rowAt(0);
            const auto start = Steady::now();
            await(repository->updateCell(note, row, Json(("Edited " + std::to_string(i)).c_str())));
            const bool settled = m_settled.after([&] { m_container.invalidate(zelmoRowsProvider); });
            frame();
            m_window.repaint();
            trips.push_back(settled ? msSince(start) : 1e9);
        }
        m_figures.add("cell edit round trip, " + std::to_string(rows) + "-row day", trips, target);
    }

    state::ProviderContainer& m_container;
    BenchFigures& m_figures;
    QString m_month;
    QString m_bigDay;
    QString m_smallDay;
    routing::Router m_router;
    SettledRows m_settled;
    QWidget m_window;
    ZelmoGrid* m_grid = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    OwnerSql sql(kProgram);
    if (!BenchBackend::available(kProgram) || !sql.ok()) {
        return 1;
    }
    const QString month = seed(sql);
    const QString bigDay = dayOf(sql, month, 0);
    const QString smallDay = dayOf(sql, month, 1);
    {
        const auto client = BenchBackend::signedInClient();
        state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, client.get())});
        BenchFigures figures;
        SheetBench(container, figures, month, bigDay, smallDay).run();
        figures.print();
    }
    removeRun(sql);
    return 0;
}
