// The benchmark library's start and end, as every benchmark main uses them.
#include "bench_main.h"

#include <benchmark/benchmark.h>

namespace bench {

bool startBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

void runBenchmarks() {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

}  // namespace bench
