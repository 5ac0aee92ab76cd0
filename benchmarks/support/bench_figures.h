#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

class QAbstractItemView;

namespace zelmo::bench {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start);
// The middle value once sorted; -1 for none.
double median(std::vector<double> samples);
// Lets pending layouts and repaints happen, as the event loop would before the next frame.
void frame();
// Handles events without sleeping until `done` holds or `timeoutMs` passes; returns whether it held.
// For work that stays on the event loop, so a wait does not add to what is timed.
bool frameUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Scrolls `view` down `steps` times by three rows of `rowHeight` (wrapping at the end) and times
// each frame the event loop then paints.
std::vector<double> scrollSteps(QAbstractItemView& view, int rowHeight, int steps);

// The figures of a run (medians and the worst sample), printed as one table with their targets; a
// target of 0 marks a figure printed for reference.
class BenchFigures {
public:
    void add(const std::string& name, std::vector<double> samples, double target = 0);
    void print() const;

private:
    std::vector<std::tuple<std::string, double, double, double>> m_rows;
};

}  // namespace zelmo::bench
