// A clock read in whole nanoseconds, as the preloaded shims note their times and as the
// benchmarks that compare with those times read the same clock.
#pragma once

#include <time.h>

#include <cstdint>

namespace bench {

inline std::uint64_t nanosecondsOn(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace bench
