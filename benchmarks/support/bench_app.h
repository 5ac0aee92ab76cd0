#pragma once

#include <QApplication>

namespace zelmo::bench {

// The application of a benchmark program that shows screens: offscreen, in the light theme, with
// the phone library's metadata read before any timing starts.
class BenchApp : public QApplication {
public:
    BenchApp(int& argc, char** argv);
};

}  // namespace zelmo::bench
