#pragma once

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace zelmo::bench {

using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start);
// The middle value once sorted; -1 for none.
double median(std::vector<double> samples);
// Lets pending layouts and repaints happen, as the event loop would before the next frame.
void frame();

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
