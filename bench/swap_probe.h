// What the swap_probe shim notes at every buffer swap of a program, in a file that the latency
// benchmark maps too: the moment the swap returned and one pixel of the frame it showed, read
// from the back buffer just before the swap.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace bench {

// The environment variable that names the file to map (sizeof(SwapProbe) bytes, made by the
// benchmark).
inline constexpr const char* SWAP_PROBE_FILE_ENV = "BALLPIT_SWAP_PROBE";

// In a record's pixel: the probe point was unset or outside the framebuffer.
inline constexpr std::uint32_t PIXEL_UNREAD = 0xff000000u;
inline constexpr std::size_t SWAP_RECORDS = 4096;

struct SwapRecord {
  std::atomic<std::uint64_t> endNs;  // CLOCK_MONOTONIC when glfwSwapBuffers returned
  std::atomic<std::uint32_t> rgb;    // 0xRRGGBB under the probe point, or PIXEL_UNREAD
};

// One writer (the program's swapping thread) and one reader. The reader sets the probe point;
// the writer fills record `swaps % SWAP_RECORDS`, then counts it with a release store, so that
// a reader who sees the count sees the record. A reader who falls SWAP_RECORDS behind loses
// records, which it can tell from the count.
struct SwapProbe {
  // Window coordinates from the top-left corner; negative: read nothing.
  std::atomic<std::int32_t> probeX;
  std::atomic<std::int32_t> probeY;
  std::atomic<std::uint64_t> swaps;
  SwapRecord records[SWAP_RECORDS];
};

}  // namespace bench
