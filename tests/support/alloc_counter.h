// Counts every heap allocation of the process, from every thread: C++ new and C malloc alike,
// Box2D's included. Only the binaries that link ballpit_alloc_counter count, since counting
// takes over the process's allocator.
#pragma once

#include <cstdint>

namespace testsupport {

struct AllocationCount {
  std::uint64_t calls = 0;  // malloc, calloc, realloc, aligned allocations
  std::uint64_t bytes = 0;  // bytes asked for
};

// The count since counting began, before main.
AllocationCount allocationsSoFar();

}  // namespace testsupport
