// Two steps of the same work timed side by side: one after the other on every iteration, the
// order swapped each time so that neither always runs with the caches the other left, each
// call timed on the thread's CPU clock.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

namespace bench {

inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct LockstepSeconds {
  double first = 0;   ///< all of `first`'s calls
  double second = 0;  ///< all of `second`'s calls
};

/// Runs `first()` and `second()` once per iteration of `state`.
template <typename First, typename Second>
LockstepSeconds runInLockstep(benchmark::State& state, First&& first, Second&& second) {
  LockstepSeconds total;
  bool firstFirst = true;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    if (firstFirst) first(); else second();
    const double t1 = threadSeconds();
    if (firstFirst) second(); else first();
    const double t2 = threadSeconds();
    total.first += firstFirst ? t1 - t0 : t2 - t1;
    total.second += firstFirst ? t2 - t1 : t1 - t0;
    firstFirst = !firstFirst;
  }
  return total;
}

}  // namespace bench
