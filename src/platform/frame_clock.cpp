// The latest frame starts in a ring.
#include "frame_clock.h"

namespace platform {

void FrameClock::frameStarted(double nowS) { starts_[count_++ % CAPACITY] = nowS; }

double FrameClock::frameTime() const {
  if (count_ < 2) return 0;
  return starts_[(count_ - 1) % CAPACITY] - starts_[(count_ - 2) % CAPACITY];
}

double FrameClock::frameRate(double nowS) const {
  std::size_t frames = 0;
  // Newest first, until one started a second or more ago.
  for (std::size_t back = 1; back <= count_ && back <= CAPACITY; ++back) {
    if (starts_[(count_ - back) % CAPACITY] <= nowS - 1) break;
    ++frames;
  }
  return static_cast<double>(frames);
}

}  // namespace platform
