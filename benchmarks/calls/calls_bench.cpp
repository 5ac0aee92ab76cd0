// The call screens against a local backend with 50,000 calls, signed in as the demo admin, offscreen:
//   backend/run start DIR; source DIR/env; zelmo-seed-demo --calls 50000; calls_bench
// Targets (medians): 300 history rows through the gateway < 40 ms (unfiltered; agent + status + 30
// days; a 3-digit number search); 300 rows painted < 50 ms after they arrive; 10,000 rows into the
// table model < 200 ms; a scroll step < 8 ms; with 200 live calls on the board, a committed change
// repainted < 150 ms and a one-second tick < 5 ms. The 200 live calls are inserted for the run (as the
// database owner) and deleted after it.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "features/auth/application/session_controller.h"
#include "features/calls/data/call_repository.h"
#include "features/calls/presentation/active_call_card.h"
#include "features/calls/presentation/active_calls_board.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "features/calls/presentation/call_history_table.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"

#include "base/clock.h"
#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace zelmo;
using bench::BenchApp;
using bench::BenchBackend;
using bench::BenchFigures;
using bench::frame;
using bench::msSince;
using bench::OwnerSql;
using bench::scrollSteps;
using bench::Steady;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

constexpr const char* kProgram = "calls_bench";
constexpr int kRuns = 20;
// Also the number of the oldest live call, since call n starts n seconds in the past.
constexpr int kLiveCalls = 200;
constexpr int kModelRows = 10'000;
// Marks the live calls this program adds, so that it removes exactly those.
constexpr const char* kLiveMark = "calls-bench-";

// Holds the backend client, the signed-in state and the rows shared by the three measurements.
// signIn() has to succeed first, and history() has to run before historyTable(), which shows the
// page it leaves in m_page.
class Bench {
public:
    Bench()
        : backend(BenchBackend::client()),
          container(std::make_unique<state::ProviderContainer>(
              std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, backend.get())})) {}
    // Runs on every return from main() after the object is built, so the live calls are removed
    // even when board() gives up early. The members still exist while this body runs, so sql can
    // be used.
    ~Bench() {
        if (sql.ok()) {
            sql.run(QStringLiteral("delete from call_logs where telnyx_call_control_id like '%1%'").arg(QLatin1String(kLiveMark)));
        }
    }

    bool signIn() {
        const QString admin = QString::fromLatin1(BenchBackend::kAdmin);
        await(container->notifier(sessionControllerProvider).signIn(admin, BenchBackend::password(admin)));
        // The sign-in call returning is not enough: the session becomes active through the event
        // loop, so this waits up to 10 seconds for it and reports whether it did.
        return pumpUntil([&] { return container->read(sessionControllerProvider).isActive(); }, 10000);
    }

    // Times three queries through the repository, from the request until the parsed rows are
    // there, then keeps an unfiltered page for the table measurements.
    void history(BenchFigures& figures) {
        const CallRepository calls(backend.get());
        const QString agentId = sql.run(QStringLiteral("select id from profiles where email = 'agent@zelmo.local'"));
        CallHistoryQuery narrowed;
        narrowed.status = CallStatus::completed;
        narrowed.from = QDateTime::currentDateTimeUtc().addDays(-30);
        CallHistoryQuery search;
        search.search = QStringLiteral("371");
        // Label, optional user and query of each measurement; nullopt asks for the calls of all
        // users.
        const std::vector<std::tuple<std::string, std::optional<QString>, CallHistoryQuery>> queries{
            {"history 300 rows, unfiltered", std::nullopt, CallHistoryQuery{}},
            {"history 300 rows, agent + completed + 30 days", agentId, narrowed},
            {"history 300 rows, number search \"371\"", std::nullopt, search}};
        for (const auto& [name, user, query] : queries) {
            std::vector<double> samples;
            std::size_t rows = 0;
            await(calls.history(user, query));  // warm: connection and query plan
            for (int i = 0; i < kRuns; ++i) {
                const auto start = Steady::now();
                // Only the last run's row count is kept. It goes into the label, so a query that
                // finds fewer than 300 rows can be told from a full page.
                rows = await(calls.history(user, query)).size();
                samples.push_back(msSince(start));
            }
            figures.add(name + " (" + std::to_string(rows) + ")", samples, 40);
        }
        m_page = await(calls.history(std::nullopt, CallHistoryQuery{}));
    }

    // Measures painting one page, filling the model with 10,000 rows, and scrolling through them.
    // m_page must not be empty, because rows are taken from it modulo its size.
    void historyTable(BenchFigures& figures) {
        std::vector<double> painted;
        for (int i = 0; i < kRuns; ++i) {
            // A new window and table for each run, so no layout or row state carries over from the
            // run before.
            QWidget window;
            auto* table = new CallHistoryTable(true, Clock::system(), &window);
            // Shows the empty table and lets it draw before the clock starts, so only the arrival
            // of the rows is timed.
            show(window, table);
            const auto start = Steady::now();
            table->setCalls(m_page, QDateTime::currentDateTimeUtc());
            frame();
            // repaint() draws at once instead of queueing a paint event, so the sample cannot end
            // before the rows are on the window.
            window.repaint();
            painted.push_back(msSince(start));
        }
        figures.add("300 rows painted after arrival", painted, 50);

        std::vector<CallLog> many;
        many.reserve(kModelRows);
        for (int n = 0; many.size() < std::size_t(kModelRows); ++n) {
            // Goes round the fetched page until there are enough rows: with 300 of them, n = 300
            // copies row 0 again.
            CallLog call = m_page[std::size_t(n) % m_page.size()];
            // The copies need ids of their own, or the same call would appear in the table many
            // times over.
            call.id = QStringLiteral("bench-%1").arg(n);
            many.push_back(std::move(call));
        }
        QWidget window;
        auto* table = new CallHistoryTable(true, Clock::system(), &window);
        show(window, table);
        std::vector<double> filled;
        for (int i = 0; i < 5; ++i) {
            // Emptied outside the timed part, so each run fills an empty model and does not
            // replace rows that are already there.
            table->setCalls({}, QDateTime::currentDateTimeUtc());
            frame();
            const auto start = Steady::now();
            table->setCalls(many, QDateTime::currentDateTimeUtc());
            frame();
            filled.push_back(msSince(start));
        }
        figures.add("10,000 rows into the table model, first frame", filled, 200);

        // The table still holds the 10,000 rows of the last fill.
        const std::vector<double> steps = scrollSteps(*table->table()->view(), DataTableDelegate::kRowHeight, 200);
        figures.add("scroll step (3 rows)", steps, 8);
    }

    // Inserts the live calls, shows the real screen and waits for its cards. It then times the
    // read behind a change, a change from the database to the repainted card, and the clock tick.
    void board(BenchFigures& figures) {
        // Of the 200 calls 30 ring, 50 are on hold and 120 are answered. A ringing call has n % 4
        // = 1 and n below 120, so it is under two minutes old, and has no answered_at. Call 200 is
        // the oldest, and as 200 % 4 = 0 it is an answered one.
        sql.run(QStringLiteral(
                      "insert into call_logs (telnyx_call_control_id, user_id, direction, from_number, to_number, status, "
                      "started_at, answered_at) "
                      "select '%1' || n, (select id from profiles where email = 'agent@zelmo.local'), 'inbound', "
                      "'+1202555' || lpad(n::text, 4, '0'), '+12125550111', "
                      "case when n % 4 = 1 and n < 120 then 'ringing' when n % 4 = 2 then 'on_hold' else 'answered' end, "
                      "now() - make_interval(secs => n), case when n % 4 = 1 and n < 120 then null else now() - make_interval(secs => n) end "
                      "from generate_series(1, %2) n")
                      .arg(QLatin1String(kLiveMark))
                      .arg(kLiveCalls));
        // The screen needs a router, but it is placed in the window directly, so blank widgets are
        // enough for the pages.
        auto page = [](const QString& path) {
            return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
        };
        routing::Router router(std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/active-calls"))},
                               routing::RouterOptions{.initialLocation = QStringLiteral("/active-calls")});
        QWidget window;
        auto* screen = new ActiveCallsScreen(*container, router, &window);
        show(window, screen);
        const QString oldest = idOf(kLiveCalls);
        // The oldest call's card is the one changed below, so nothing is measured until it is on
        // the board, for up to 20 seconds.
        const bool loaded = pumpUntil([&] { return cardOf(screen, oldest) != nullptr; }, 20000);
        std::fprintf(stderr, "board: %lld cards%s\n", static_cast<long long>(screen->board()->cards().size()),
                     loaded ? "" : " (the bench's live calls did not show)");
        if (!loaded) {
            // Without the cards there is nothing to time, so the board's figures are left out; the
            // inserted rows are still removed by the destructor.
            return;
        }
        frame();

        // What each change costs the board before it can paint: the live calls read again with their names.
        const CallRepository calls(backend.get());
        std::vector<double> reads;
        for (int i = 0; i < kRuns; ++i) {
            const auto start = Steady::now();
            // The same kind of read the board makes after a change, timed alone to show its share
            // of the next figure.
            await(calls.activeWithDetail());
            reads.push_back(msSince(start));
        }
        figures.add("board: live calls read with names (part of a change)", reads, 150);

        std::vector<double> changes;
        for (int i = 0; i < kRuns; ++i) {
            // The oldest of the bench's calls (an answered one), put on hold and taken off it again.
            const QString next = i % 2 == 0 ? QStringLiteral("on_hold") : QStringLiteral("answered");
            // Started before the update, so the sample covers the commit, the notification, the
            // new read and the repaint.
            const auto start = Steady::now();
            sql.run(QStringLiteral("update call_logs set status = '%1' where id = '%2'").arg(next, oldest));
            const bool shown = pumpUntil([&] {
                // Looked up again on each check and not kept, because the board may replace its
                // cards while events are processed.
                const ActiveCallCard* card = cardOf(screen, oldest);
                return card && card->call().status.wire() == next;
            }, 5000);
            frame();
            // A change that was not shown within 5 seconds counts as 1e9 ms, so it spoils the
            // figure instead of dropping out of it.
            changes.push_back(shown ? msSince(start) : 1e9);
            pumpUntil([] { return false; }, 300);  // lets the change feed settle before the next one
        }
        figures.add("board: committed change repainted (" + std::to_string(screen->board()->cards().size()) + " cards)", changes, 150);

        std::vector<double> ticks;
        std::vector<double> clocksSet;
        QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 50; ++i) {
            // Finishes painting left over from the step before, so it is not charged to this tick.
            frame();
            now = now.addSecs(1);
            const auto start = Steady::now();
            // The time is passed in and moved on by one second per run, so 50 ticks are measured
            // without waiting 50 seconds.
            screen->board()->tick(now);
            clocksSet.push_back(msSince(start));
            frame();
            // Shares its start with clocksSet, so this sample is that one plus the painting; the
            // difference is the cost of the frame.
            ticks.push_back(msSince(start));
        }
        figures.add("board: one-second tick, UI time", ticks, 5);
        figures.add("board: one-second tick, clocks set (before painting)", clocksSet, 5);
    }

    // Public because main() checks the connection and counts the calls through it.
    OwnerSql sql{kProgram};

private:
    static void show(QWidget& window, QWidget* content) {
        auto* layout = new QVBoxLayout(&window);
        // No margins, so the content fills the whole window. With the fixed size below, each run
        // paints the same area.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(1280, 800);
        window.show();
        frame();
    }
    // The call log id of the bench's live call number `n`.
    QString idOf(int n) {
        // Filled in two steps: for n = 200 the mark becomes 'calls-bench-200', which matches a
        // single inserted call exactly.
        return sql.run(QStringLiteral("select id from call_logs where telnyx_call_control_id = '%1%2'").arg(QLatin1String(kLiveMark)).arg(n));
    }
    // Searches the cards now on the board and returns null if the call has none, which the waits
    // in board() take as not there yet.
    static const ActiveCallCard* cardOf(ActiveCallsScreen* screen, const QString& id) {
        for (const ActiveCallCard* card : screen->board()->cards()) {
            if (card->call().id == id) {
                return card;
            }
        }
        return nullptr;
    }

    // Declared before container, so it is destroyed after it; the container holds a pointer to
    // this client.
    std::unique_ptr<supabase::SupabaseClient> backend;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<CallLog> m_page;
};

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    Bench bench;
    if (!bench.sql.ok()) {
        return 1;
    }
    if (!bench.signIn()) {
        std::fprintf(stderr, "%s: the admin could not sign in\n", kProgram);
        return 1;
    }
    // Counted before board() adds its live calls, so the 200 are not part of the number printed.
    const QString calls = bench.sql.run(QStringLiteral("select count(*) from call_logs"));
    std::printf("%s call logs in the backend\n", qPrintable(calls));
    BenchFigures figures;
    // history() comes first because it fetches the page that historyTable() shows.
    bench.history(figures);
    bench.historyTable(figures);
    bench.board(figures);
    figures.print();
    return 0;
}
