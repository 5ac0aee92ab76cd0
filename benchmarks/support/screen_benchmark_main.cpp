#include "bench_app.h"
#include "run_benchmarks.h"

// The main of a benchmark program that shows screens (see BenchApp).
int main(int argc, char** argv) {
    zelmo::bench::BenchApp app(argc, argv);
    return zelmo::bench::runBenchmarks(argc, argv);
}
