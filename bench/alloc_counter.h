// Counts every heap allocation of the process (C++ new and C malloc alike, Box2D's included)
// by replacing malloc and its relatives in the benchmark binary that links alloc_counter.cpp.
#pragma once

#include <cstdint>

namespace bench {

struct AllocationCount {
  std::uint64_t calls = 0;  // malloc, calloc, realloc, aligned allocations
  std::uint64_t bytes = 0;  // bytes asked for
};

// False when the counter is compiled out (under a sanitizer, which owns malloc itself).
bool allocationsCounted();
// The count since the process started, from every thread.
AllocationCount allocationsSoFar();

}  // namespace bench
