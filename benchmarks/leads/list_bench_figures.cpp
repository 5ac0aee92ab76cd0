/*
 * Reduces timing samples to a median and a worst value, prints them against their targets, and
 * supplies the clock and event helpers for taking them.
 */
#include "list_bench_figures.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace zelmo::bench {

double msSince(Steady::time_point start) { return std::chrono::duration<double, std::milli>(Steady::now() - start).count(); }

void frame() {
    // Handling one event can post another, such as a repaint after a layout, so several passes are
    // made.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

void ListBenchFigures::add(const std::string& name, std::vector<double> samples, double target) {
    std::ranges::sort(samples);
    // With an even count this is the upper middle: of four samples, the third smallest.
    const double median = samples.empty() ? -1 : samples[samples.size() / 2];
    const double worst = samples.empty() ? -1 : samples.back();
    m_rows.emplace_back(name, median, worst, target);
}

void ListBenchFigures::print() const {
    std::printf("%-58s %9s %9s %9s\n", "(ms)", "median", "worst", "target");
    for (const auto& [name, median, worst, target] : m_rows) {
        // A target of zero or less marks a figure as reference only.
        if (target > 0) {
            std::printf("%-58s %9.1f %9.1f %6s%.0f%s\n", name.c_str(), median, worst, "< ", target,
                        median < target ? "" : "  MISSED");
        } else {
            std::printf("%-58s %9.1f %9.1f\n", name.c_str(), median, worst);
        }
    }
}

}  // namespace zelmo::bench
