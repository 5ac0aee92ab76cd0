/*
 * Keeps a single stopwatch run in a function-local static and renders its marks as a boxed table.
 * `start` resets the run, the mark methods store elapsed milliseconds, and `end` stops the run and
 * logs the table. The marks stay readable after `end`, until the next `start` clears them. The
 * shared run has no lock, so calls must not overlap between threads.
 */
#include "ringlane/utils/stats/call_timing_benchmark.h"

#include "ringlane/utils/logging/global_logger.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace zelmo::ringlane {
namespace {

// `startedAt` doubles as the running flag. `elapsedMs` dereferences it, so callers check that it
// is set first.
struct Run {
    Clock* clock = &Clock::system();
    std::optional<QDateTime> startedAt;
    std::map<QString, qint64> marks;
    bool firstCandidatePending = false;
    bool isOutbound = false;

    qint64 elapsedMs() const { return startedAt->msecsTo(clock->now()); }
};

Run& run() {
    static Run instance;
    return instance;
}

}  // namespace

void CallTimingBenchmark::start(bool isOutbound) {
    Run& current = run();
    current.marks.clear();
    current.firstCandidatePending = true;
    current.isOutbound = isOutbound;
    current.startedAt = current.clock->now();
}

void CallTimingBenchmark::mark(const QString& name) {
    Run& current = run();
    if (current.startedAt) {
        // Marking a name again overwrites its earlier time.
        current.marks[name] = current.elapsedMs();
    }
}

void CallTimingBenchmark::markFirstCandidate() {
    Run& current = run();
    if (current.startedAt && current.firstCandidatePending) {
        current.firstCandidatePending = false;
        mark(QStringLiteral("first_ice_candidate"));
    }
}

void CallTimingBenchmark::end() {
    Run& current = run();
    if (!current.startedAt) {
        return;
    }
    const qint64 total = current.elapsedMs();
    // Reset before logging, so a second `end` returns early.
    current.startedAt.reset();
    GlobalLogger::i(table(current.isOutbound, current.marks, total));
}

bool CallTimingBenchmark::isRunning() {
    return run().startedAt.has_value();
}

std::map<QString, qint64> CallTimingBenchmark::marks() {
    return run().marks;
}

// Only the address is kept, so the clock must outlive its use here. A change during a run would
// measure the start by one clock and the marks by another.
void CallTimingBenchmark::setClock(Clock& clock) {
    run().clock = &clock;
}

QString CallTimingBenchmark::table(bool isOutbound, const std::map<QString, qint64>& marks, qint64 totalMs) {
    // The 58 columns match a mark row: 2 + 35 + 1 + 6 + 3 + 10 + 1. A longer name is not cut and
    // pushes the right edge out.
    const QString bar(58, QChar(0x2550));
    const QChar side(0x2551);
    QStringList lines{QString()};
    lines << QChar(0x2554) + bar + QChar(0x2557);
    lines << side + QStringLiteral("       ") + (isOutbound ? QStringLiteral("OUTBOUND") : QStringLiteral("INBOUND")) +
                 QStringLiteral(" CALL CONNECTION BENCHMARK RESULTS       ") + side;
    lines << QChar(0x2560) + bar + QChar(0x2563);
    std::vector<std::pair<QString, qint64>> sorted(marks.begin(), marks.end());
    // The map iterates by name; the stable sort orders by time and leaves equal times
    // alphabetical.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Measured from the row above: marks at 120 and 200 ms show "(+80ms)" on the second row.
        const QString delta =
            i == 0 ? QString() : QStringLiteral("(+%1ms)").arg(sorted[i].second - sorted[i - 1].second);
        lines << side + QStringLiteral("  ") + sorted[i].first.leftJustified(35) + QStringLiteral(" ") +
                     QString::number(sorted[i].second).rightJustified(6) + QStringLiteral("ms ") + delta.rightJustified(10) +
                     QStringLiteral(" ") + side;
    }
    lines << QChar(0x2560) + bar + QChar(0x2563);
    lines << side + QStringLiteral("  TOTAL CONNECTION TIME:              ") + QString::number(totalMs).rightJustified(6) +
                 QStringLiteral("ms            ") + side;
    lines << QChar(0x255A) + bar + QChar(0x255D);
    return lines.join(u'\n');
}

}  // namespace zelmo::ringlane
