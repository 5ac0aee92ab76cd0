#include "run_benchmarks.h"

#include <QCoreApplication>

// The main of a benchmark program that needs Qt's event loop but shows nothing.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return zelmo::bench::runBenchmarks(argc, argv);
}
