// What a program has spent up to its latest buffer swap, kept by the swap_clock shim in a
// file that the frame-cost benchmark maps too, so that it can read the figures from outside.
#pragma once

#include <atomic>
#include <cstdint>

namespace bench {

// The environment variables the shim reads: the file to map (made by the reader) and the
// seed that replaces the program's own seed of rand().
inline constexpr const char* FRAME_CLOCK_FILE_ENV = "BALLPIT_FRAME_CLOCK";
inline constexpr const char* FRAME_SEED_ENV = "BALLPIT_FRAME_SEED";

// One writer (the program's swapping thread), any number of readers: `sequence` is odd while
// the writer is between its two updates, so a reader retries until it reads the same even
// value before and after the figures.
struct FrameClock {
  std::atomic<std::uint64_t> sequence;
  std::atomic<std::uint64_t> frames;
  std::atomic<std::uint64_t> processCpuNs;     // every thread of the program
  std::atomic<std::uint64_t> mainThreadCpuNs;  // the thread that swaps
  std::atomic<std::uint64_t> wallNs;           // CLOCK_MONOTONIC
};

struct FrameClockReading {
  std::uint64_t frames = 0;
  std::uint64_t processCpuNs = 0;
  std::uint64_t mainThreadCpuNs = 0;
  std::uint64_t wallNs = 0;
};

inline FrameClockReading readFrameClock(const FrameClock& clock) {
  while (true) {
    const std::uint64_t before = clock.sequence.load(std::memory_order_acquire);
    FrameClockReading reading{clock.frames.load(std::memory_order_relaxed),
                              clock.processCpuNs.load(std::memory_order_relaxed),
                              clock.mainThreadCpuNs.load(std::memory_order_relaxed),
                              clock.wallNs.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (before % 2 == 0 && clock.sequence.load(std::memory_order_relaxed) == before) {
      return reading;
    }
  }
}

}  // namespace bench
