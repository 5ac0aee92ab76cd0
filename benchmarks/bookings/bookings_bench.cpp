// The booking page against a local backend with 50,000 more bookings, signed in as the demo admin:
//   backend/run start DIR; source DIR/env; bookings_bench
// Targets (medians): the pending tab with its stage counts < 300 ms; a search keystroke < 150 ms;
// another client's change heard by the page's change counter < 300 ms; a hostile 1 MiB paste parsed
// < 50 ms. The category usage (an exact count per category) is printed for reference. The bookings
// and the category of the run are removed after it (and before it, after an interrupted run).
#include "bench_backend.h"
#include "bench_figures.h"
#include "owner_sql.h"

#include "core/data/table_changes.h"
#include "features/booking/data/booking_repository.h"
#include "features/booking/domain/booking_paste_parser.h"

#include "testing/await.h"
#include "testing/event_loop.h"

#include <QCoreApplication>

#include <algorithm>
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

constexpr const char* kProgram = "bookings_bench";
constexpr int kRuns = 15;
constexpr int kBookings = 50'000;
// Every booking of the run is filed under this name, which is how removeRun() finds them again.
constexpr const char* kCategory = "bookings-bench";

// Times each of the kRuns calls as a whole and returns the median. No warm-up call comes first, so
// a slow first run is among the samples, but it hardly moves the median.
double medianOf(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Steady::now();
        run();
        times.push_back(msSince(start));
    }
    return median(std::move(times));
}

// A figure equal to its target is missed: with a target of 150, 149.9 passes and 150.0 does not. A
// miss is only printed and does not change the exit code.
void report(const char* what, double ms, double target) {
    std::printf("%-52s %8.1f ms  (target < %.0f ms)%s\n", what, ms, target, ms < target ? "" : "  MISSED");
}

// The bookings and the category of a run.
void removeRun(OwnerSql& owner) {
    // The bookings are found through the category's row, so they have to go before it; with the
    // category gone the subselect would match nothing.
    owner.run(QStringLiteral("delete from public.bookings where category_id in "
                             "(select id from public.booking_categories where name = '%1')").arg(QLatin1String(kCategory)));
    owner.run(QStringLiteral("delete from public.booking_categories where name = '%1'").arg(QLatin1String(kCategory)));
}

void benchPaste() {
    constexpr qsizetype kMiB = 1 << 20;
    const auto repeated = [](const char* key, const char* unit) {
        const QString part = QString::fromLatin1(unit);
        // Fills up to 1 MiB counted in characters, not bytes. The division rounds down: "12:" is
        // repeated 349,525 times and gives 1,048,575 characters after the key.
        return QString::fromLatin1(key) + part.repeated(kMiB / part.size());
    };
    // Each paste is a single line with no break in it; five start with a field's key, and the last
    // has none.
    const QString pastes[] = {repeated("SCHEDULE: ", "1"), repeated("SCHEDULE: ", "12:"), repeated("NAME: ", "a "),
                              repeated("AGE: ", "9 /"), repeated("EMAIL: ", "a@"), repeated("", "A")};
    double worst = 0;
    for (const QString& paste : pastes) {
        // Keeps the slowest kind's median, so one slow pattern cannot hide behind five fast ones.
        worst = std::max(worst, medianOf([&] { BookingPasteParser::parse(paste); }));
    }
    report("hostile 1 MiB paste parsed (worst of six kinds)", worst, 50);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Needs no backend, so it runs and is reported even when the check below ends the program.
    benchPaste();

    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    OwnerSql owner(kProgram);
    if (!owner.ok()) {
        return 1;
    }
    removeRun(owner);
    const auto client = BenchBackend::signedInClient();
    const QString adminId = client->auth().currentUserId().value_or(QString());
    const QString category =
        owner.run(QStringLiteral("insert into public.booking_categories (name) values ('%1') returning id").arg(QLatin1String(kCategory)));
    // SQL arrays start at 1, so 1 + g % 7 picks one of the seven stages: g = 7 gives 'pending' and
    // g = 6 'returned'. That makes 7,142 pending bookings of the 50,000. They are created one
    // second apart, going back almost 14 hours, and each four-digit number ending occurs five
    // times.
    owner.run(QStringLiteral(
                  "insert into public.bookings (category_id, agent_id, name, number, email, booking_status, created_at) "
                  "select '%1', '%2', 'Bench client ' || g, '(415) 555-' || lpad((g % 10000)::text, 4, '0'), "
                  "'bench' || g || '@example.com', (array['pending','calling','voice_mail','hangup','confirmed',"
                  "'rejected','returned'])[1 + g % 7], now() - (g || ' seconds')::interval "
                  "from generate_series(1, %3) g")
                  .arg(category, adminId)
                  .arg(kBookings));
    // Refreshes the planner's statistics after the bulk insert, so the queries are not planned for
    // the table's earlier size.
    owner.run(QStringLiteral("analyze public.bookings"));

    const BookingRepository repository(client.get());
    report("pending tab: 500 rows and the seven stage counts", medianOf([&] {
               // Both are asked for before either is awaited, so the two requests can overlap and
               // the sample ends when both are done.
               auto counts = repository.statusCounts();
               auto rows = repository.bookings({.status = BookingStatus::pending});
               await(std::move(counts));
               await(std::move(rows));
           }),
           300);
    int keystroke = 0;
    report("search keystroke on the pending tab", medianOf([&] {
               // Each run searches for another number, from 1037 to 1555, so no run repeats an
               // earlier search.
               const QString search = QStringLiteral("Bench client %1").arg(1000 + 37 * ++keystroke);
               await(repository.bookings({.search = search, .status = BookingStatus::pending}));
           }),
           150);
    report("category usage, exact counts (reference)", medianOf([&] { await(repository.categoryUsage()); }),
           1000);

    // Another client's change, as the page's change counter hears it.
    const auto other = BenchBackend::signedInClient();
    int heardChanges = 0;
    TableChanges changes(*client, QStringLiteral("bookings"), std::nullopt, [&] { ++heardChanges; });
    // Waits up to 10 seconds for a first call of the counter before anything is timed, so that
    // call is not taken for the first update's.
    zelmo::testing::pumpUntil([&] { return heardChanges > 0; }, 10000);
    const QString target =
        owner.run(QStringLiteral("select id from public.bookings where category_id = '%1' limit 1").arg(category));
    std::vector<double> heard;
    for (int i = 0; i < kRuns; ++i) {
        // Read before the update is sent, since the change may be heard while its response is
        // still awaited.
        const int before = heardChanges;
        const auto start = Steady::now();
        await(other->from(QStringLiteral("bookings"))
                  .update({{"remarks", QStringLiteral("bench %1").arg(i).toStdString()}})
                  .eq(QStringLiteral("id"), target)
                  .execute());
        // After 5 seconds the wait ends and the time so far is kept as the sample, so a lost
        // change shows as a very slow one.
        zelmo::testing::pumpUntil([&] { return heardChanges > before; }, 5000);
        heard.push_back(msSince(start));
    }
    report("another client's change heard by the counter", median(heard), 300);

    // Stops listening before the bookings are deleted, so the counter does not have to take in
    // 50,000 deletions.
    changes.cancel();
    removeRun(owner);
    return 0;
}
