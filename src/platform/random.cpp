// Random floats from rand(), with the arithmetic spelled out so that a seed replays a run.
#include "ballpit/platform/random.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

// randomFromSample divides by 2^31, one past glibc's largest rand(): with another RAND_MAX a
// seed would replay other numbers, or numbers past `high`.
static_assert(RAND_MAX == 2147483647, "rand() must span 0 to 2^31 - 1");

float random(float max) { return random(0.0f, max); }

float random(float low, float high) {
  if (low == high) return low;
  return randomFromSample(low, high, std::rand());
}

float randomFromSample(float low, float high, int sample) {
  if (low == high) return low;
  const float base = std::min(low, high);
  const float range = std::max(low, high) - base;
  const float t = static_cast<float>(sample) * range;
  // rand() spans 0 to 2^31 - 1 here; float rounding lets the top 191 samples reach `high`.
  return static_cast<float>(static_cast<double>(base) + static_cast<double>(t) / 2147483648.0);
}

void seedRandom() {
  timeval now{};
  gettimeofday(&now, nullptr);
  seedRandom(static_cast<unsigned>(now.tv_sec) ^ static_cast<unsigned>(now.tv_usec) ^
             static_cast<unsigned>(getpid()));
}

void seedRandom(unsigned seed) { std::srand(seed); }

}  // namespace platform
