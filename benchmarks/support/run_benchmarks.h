#pragma once

#include <benchmark/benchmark.h>

namespace zelmo::bench {

// Runs the Google Benchmark cases the program registered, as its command line selects them, under
// the application the caller made; the program's exit status.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zelmo::bench
