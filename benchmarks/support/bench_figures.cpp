/*
 * Collects timings in milliseconds and prints them as a table, and drives the Qt event loop for
 * benchmarks that wait on screens. Samples passed to BenchFigures::add are reduced to median and
 * worst at once; only those and the target are kept for print.
 */
#include "bench_figures.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace zelmo::bench {

double msSince(Steady::time_point start) { return std::chrono::duration<double, std::milli>(Steady::now() - start).count(); }

// Takes a copy because it sorts. An even count gives the upper middle value, so 1, 2, 3, 4 yields
// 3; no samples yield -1.
double median(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples.empty() ? -1 : samples[samples.size() / 2];
}

void frame() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

bool frameUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}

std::vector<double> scrollSteps(QAbstractItemView& view, int rowHeight, int steps) {
    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        const auto start = Steady::now();
        // Wraps around near the end: with a maximum of 1000 and rows of 40, 960 goes to 1080 %
        // 1000 = 80. The lower bound of 1 avoids a modulo by zero when nothing scrolls.
        bar->setValue((bar->value() + 3 * rowHeight) % std::max(1, bar->maximum()));
        QCoreApplication::processEvents();
        times.push_back(msSince(start));
    }
    return times;
}

void BenchFigures::add(const std::string& name, std::vector<double> samples, double target) {
    // Must come before the next line, which moves the samples away.
    const double worst = samples.empty() ? -1 : *std::ranges::max_element(samples);
    m_rows.emplace_back(name, median(std::move(samples)), worst, target);
}

void BenchFigures::print() const {
    std::printf("%-58s %9s %9s %9s\n", "(ms)", "median", "worst", "target");
    for (const auto& [name, middle, worst, target] : m_rows) {
        // A target of 0 or less means none. Otherwise the median is judged, not the worst, and one
        // equal to the target counts as missed.
        if (target > 0) {
            std::printf("%-58s %9.1f %9.1f %6s%.0f%s\n", name.c_str(), middle, worst, "< ", target,
                        middle < target ? "" : "  MISSED");
        } else {
            std::printf("%-58s %9.1f %9.1f\n", name.c_str(), middle, worst);
        }
    }
}

}  // namespace zelmo::bench
