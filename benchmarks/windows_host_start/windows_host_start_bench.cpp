/*
 * Times a program under Wine from launch to its first frame, which is found by polling the log of
 * the run. One run is made after the prefix's server was ended, then one discarded warm-up and ten
 * measured runs with the server kept alive. A failed run gives no sample, and the exit status
 * reports missing samples, not missed targets.
 */
#include "bench_figures.h"
#include "host_testing/wine_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace std::chrono_literals;
using zelmo::host::testing::WineSession;

namespace {

constexpr int kWarmRuns = 10;
// Long enough for a cold start's first frame; the stub then closes the window itself.
const QString kCloseAfter = QStringLiteral("--close-after=4000");

bool framed(const QString& stubLog) {
    QFile file(stubLog);
    // The newline before the word ties the match to the start of a line; a log that cannot be
    // opened yet counts as no frame.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("\nframe ");
}

// Milliseconds from launching marlinvox.exe to the stub engine's first presented frame.
std::optional<double> launchToFirstFrame(WineSession& wine, const QTemporaryDir& scratch, int run) {
    // A log per run keeps an earlier run's frame line from ending the wait at once.
    const QString stubLog = scratch.filePath(QStringLiteral("run-%1.log").arg(run));
    QProcess program;
    const auto start = zelmo::bench::Steady::now();
    wine.launch(program, QStringLiteral("marlinvox.exe"), {kCloseAfter}, stubLog);
    const QDeadlineTimer deadline(30s);
    while (!framed(stubLog) && !deadline.hasExpired() && program.state() != QProcess::NotRunning) {
        // Doubles as the pause between polls, so a sample can come out about 2 ms long.
        program.waitForFinished(2);
    }
    // Taken before the wait for exit, so the time until the stub closes its window is left out.
    const double elapsed = zelmo::bench::msSince(start);
    const bool ok = framed(stubLog);
    if (WineSession::exitCodeOf(program, 30s) != 0 || !ok) {
        std::fprintf(stderr, "run %d: no first frame or a failed exit\n", run);
        return std::nullopt;
    }
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const QString missing = WineSession::missingTool(); !missing.isEmpty()) {
        std::fprintf(stderr, "not installed: %s\n", qPrintable(missing));
        return 2;
    }
    WineSession wine;
    QTemporaryDir scratch;
    if (!wine.start() || !scratch.isValid() || !wine.setLogPixels(96)) {
        std::fprintf(stderr, "Wine did not start: %s\n", qPrintable(wine.error()));
        return 1;
    }

    std::vector<double> cold;
    if (!wine.endServer()) {
        std::fprintf(stderr, "the prefix's server did not end\n");
        return 1;
    }
    if (const auto ms = launchToFirstFrame(wine, scratch, 0)) {
        cold.push_back(*ms);
    }

    std::vector<double> warm;
    if (!wine.keepServerAlive()) {
        std::fprintf(stderr, "the prefix's server did not start\n");
        return 1;
    }
    if (!launchToFirstFrame(wine, scratch, 1)) {  // the warm-up
        return 1;
    }
    // Runs 2 to 11, as 0 and 1 are taken by the cold start and the warm-up.
    for (int run = 2; run < 2 + kWarmRuns; ++run) {
        if (const auto ms = launchToFirstFrame(wine, scratch, run)) {
            warm.push_back(*ms);
        }
    }

    zelmo::bench::BenchFigures figures;
    figures.add("launch to first frame, server running (ms)", warm, 800);
    figures.add("launch to first frame, cold (ms)", cold);
    figures.print();
    return warm.size() == kWarmRuns && cold.size() == 1 ? 0 : 1;
}
