// The black-box benchmarks that measure ballpit beside the plain immediate-mode sandbox: the
// two programs, and one benchmark for each program in each scene.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench {

struct Program {
  const char* name;
  const char* path;
  const char* windowClass;
};

/// Registers "group/program/scene" for ballpit (at `ballpitPath`) and the plain sandbox (at
/// `plainPath`) in every scene: one iteration of `measure(state, program, scene)` each, in
/// manual time shown in `unit`.
template <typename Scene, std::size_t N, typename Measure>
void registerSideBySide(const std::string& group, const Scene (&scenes)[N],
                        const char* ballpitPath, const char* plainPath, Measure measure,
                        benchmark::TimeUnit unit) {
  const Program programs[] = {{"ballpit", ballpitPath, "ballpit"},
                              {"plain", plainPath, "ballpit_plain"}};
  for (const Scene& scene : scenes) {
    for (const Program& program : programs) {
      benchmark::RegisterBenchmark((group + "/" + program.name + "/" + scene.name).c_str(),
                                   measure, program, scene)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(unit);
    }
  }
}

}  // namespace bench
