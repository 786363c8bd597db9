// --ballpit=PATH for the black-box benchmarks: measure another build of the program in place
// of the one built beside them, to compare two builds with one benchmark.
#pragma once

#include <cstring>

namespace bench {

/// The path given with --ballpit=PATH, taken out of the arguments before the benchmark
/// library sees them; `builtIn` otherwise.
inline const char* takeBallpitFlag(int& argc, char** argv, const char* builtIn) {
  constexpr const char* FLAG = "--ballpit=";
  const char* path = builtIn;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], FLAG, std::strlen(FLAG)) == 0) {
      path = argv[i] + std::strlen(FLAG);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return path;
}

}  // namespace bench
