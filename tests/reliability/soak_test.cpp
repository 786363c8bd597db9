// The soak: 100,000 frames of scripted clicks, keys, resizes and gravity changes through the
// fuzz target's path, with every invariant checked after every event and the heap measured
// at the start and at the end.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <random>
#include <vector>

#include "ballpit/platform/key_codes.h"
#include "sandbox_driver.h"
#include "sanitizers.h"

#if BALLPIT_ADDRESS_SANITIZER
// The sanitizer runtime's count of bytes allocated and not yet freed (GCC ships no header
// for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using reliability::Event;
using reliability::SandboxDriver;
using Kind = Event::Kind;

constexpr int FRAMES = 100'000;
// A cycle fills the world up to MAX_CIRCLES, then empties it again; the soak ends while it
// fills, so that circles are still present at the end.
constexpr int CYCLE_FRAMES = 3'000;
constexpr std::size_t MAX_CIRCLES = 40;
// Box2D's small-object allocator takes memory in 16 KiB chunks and keeps them for reuse, so
// a pile that happens to touch in more places than any before may cost a chunk or two more
// than the warm-up needed.
constexpr std::size_t POOL_SLACK_BYTES = 4 * 16 * 1024;

// Bytes the program holds on the heap. Under AddressSanitizer its allocator's own count;
// otherwise glibc's, for the main arena and the mapped chunks.
std::size_t heapInUse() {
#if BALLPIT_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// What a person might do in one frame, drawn from a generator seeded once: mostly clicks
// inside the window, some far outside it, keys of every code but Escape, arrows, backspace,
// presses, pointer motion (drags while a button is held) and now and then a new window size.
class Script {
 public:
  void eventsFor(int frame, std::size_t circles, std::vector<Event>& out) {
    out.clear();
    const bool filling = frame % CYCLE_FRAMES < CYCLE_FRAMES / 2;
    if (chance(filling ? 8 : 40)) {
      if (circles >= MAX_CIRCLES) {
        out.push_back({Kind::KeyReleased, 0, 0, platform::KEY_BACKSPACE});
      } else if (chance(4)) {
        out.push_back({Kind::MouseReleased, any(), any(), button()});
      } else {
        out.push_back({Kind::MouseReleased, between(0, 1023), between(0, 767), button()});
      }
    }
    if (chance(filling ? 40 : 8)) out.push_back({Kind::KeyReleased, 0, 0, platform::KEY_BACKSPACE});
    if (chance(100)) {
      const int arrows[] = {platform::KEY_LEFT, platform::KEY_UP, platform::KEY_RIGHT,
                            platform::KEY_DOWN};
      out.push_back({Kind::KeyReleased, 0, 0, arrows[between(0, 3)]});
    }
    if (chance(10)) out.push_back({Kind::KeyPressed, 0, 0, anyKeyButEscape()});
    if (chance(10)) out.push_back({Kind::KeyReleased, 0, 0, between(0, 511)});
    if (chance(5)) out.push_back({Kind::MouseMoved, between(-100, 1200), between(-100, 900)});
    if (chance(20)) out.push_back({Kind::MousePressed, between(0, 1023), between(0, 767), button()});
    if (chance(20)) out.push_back({Kind::MouseMoved, between(-2000, 3000), between(-2000, 3000)});
    if (chance(500)) out.push_back({Kind::Resized, between(0, 2000), between(0, 1500)});
    out.push_back({Kind::Frame});
  }

 private:
  bool chance(int oneIn) { return between(1, oneIn) == 1; }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(gen_); }
  int any() { return between(INT_MIN, INT_MAX); }
  int button() { return between(0, 7); }
  // Escape's press would end the run.
  int anyKeyButEscape() {
    const int key = between(0, 510);
    return key < platform::KEY_ESC ? key : key + 1;
  }

  std::mt19937 gen_{2024};
};

// Heap bytes per circle: MAX_CIRCLES of them dropped into the window and left to pile up.
std::size_t bytesPerCircle() {
  SandboxDriver driver;
  driver.showFirstFrames();
  for (int i = 0; i < 10; ++i) driver.apply({Kind::Frame});
  const std::size_t before = heapInUse();
  for (std::size_t i = 0; i < MAX_CIRCLES; ++i) {
    driver.apply({Kind::MouseReleased, static_cast<int>(100 + 20 * i), static_cast<int>(100 + 5 * i), 0});
  }
  for (int i = 0; i < 300; ++i) driver.apply({Kind::Frame});
  const std::size_t after = heapInUse();
  return after > before ? (after - before) / MAX_CIRCLES : 0;
}

TEST(Soak, HundredThousandFramesKeepTheWorldSoundAndTheHeapFlat) {
  const std::size_t perCircle = bytesPerCircle();
  ASSERT_GT(perCircle, 0u);

  SandboxDriver driver;
  driver.showFirstFrames();
  Script script;
  std::vector<Event> events;
  std::size_t eventCount = 0;
  std::size_t added = 0;
  std::size_t startBytes = 0;
  std::size_t startCircles = 0;
  for (int frame = 0; frame < FRAMES; ++frame) {
    // After one whole cycle every pool has been through its working size.
    if (frame == CYCLE_FRAMES) {
      startBytes = heapInUse();
      startCircles = driver.app().circles.size();
    }
    script.eventsFor(frame, driver.app().circles.size(), events);
    for (const Event& e : events) {
      const std::size_t circlesBefore = driver.app().circles.size();
      driver.apply(e);
      ++eventCount;
      if (driver.app().circles.size() > circlesBefore) ++added;
      const std::string problems = driver.problems();
      if (!problems.empty()) FAIL() << "frame " << frame << ": " << problems;
    }
  }
  const std::size_t endBytes = heapInUse();
  const std::size_t endCircles = driver.app().circles.size();

  const std::size_t moreCircles = endCircles > startCircles ? endCircles - startCircles : 0;
  EXPECT_LE(endBytes, startBytes + moreCircles * perCircle + POOL_SLACK_BYTES)
      << "the heap grew from " << startBytes << " to " << endBytes << " bytes with "
      << startCircles << " circles at the start and " << endCircles << " at the end";

  RecordProperty("frames", FRAMES);
  RecordProperty("events", static_cast<int>(eventCount));
  RecordProperty("circles_added", static_cast<int>(added));
  RecordProperty("heap_start_bytes", static_cast<int>(startBytes));
  RecordProperty("heap_end_bytes", static_cast<int>(endBytes));
  RecordProperty("bytes_per_circle", static_cast<int>(perCircle));
  std::cout << "soak: " << FRAMES << " frames, " << eventCount << " events, " << added
            << " circles added; heap " << startBytes << " bytes with " << startCircles
            << " circles at frame " << CYCLE_FRAMES << ", " << endBytes << " bytes with "
            << endCircles << " circles at the end; " << perCircle << " bytes per circle\n";
}

}  // namespace
