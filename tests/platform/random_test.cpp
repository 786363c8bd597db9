/*
 * Checks how random numbers are made from std::rand: how one sample maps to a float between two
 * bounds, and how many samples a call uses. The exact cases go through randomFromSample, which
 * takes the sample as an argument; the others seed the C library's global generator first, so each
 * is repeatable.
 */
#include "ballpit/platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using platform::random;
using platform::randomFromSample;

constexpr int kTopSample = 2147483647;  // the largest value rand() yields here

TEST(Random, ConsumesOneRandValuePerCallInOrder) {
  constexpr unsigned kSeed = 20261221;
  std::srand(kSeed);
  std::vector<int> samples(200);
  for (int& s : samples) s = std::rand();

  platform::seedRandom(kSeed);
  // Each round uses two samples, one for each overload, so a call that took more or fewer would
  // shift all later comparisons.
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    EXPECT_EQ(random(1, 5), randomFromSample(1, 5, samples[i])) << i;
    EXPECT_EQ(random(255), randomFromSample(0, 255, samples[i + 1])) << i;
  }
}

TEST(Random, MapsSamplesByFloatProductAndDoubleQuotient) {
  struct Case {
    float low, high;
    int sample;
    float expected;
  };
  // Floats just below 2^31 lie 128 apart. kTopSample - 190 is 2^31 - 191 and rounds to 2^31 - 128;
  // one less is a tie and goes to the even 2^31 - 256.
  const Case cases[] = {
      {1, 5, 0, 1.0f},
      {1, 5, 1 << 30, 3.0f},                 // half way
      {5, 1, 1 << 30, 3.0f},                 // bounds in either order
      {1, 5, kTopSample - 190, 5.0f},        // the top 191 samples round up to 5 ...
      {1, 5, kTopSample - 191, 5.0f - 0x1p-21f},  // ... the next one does not
      {0, 255, kTopSample, 255.0f},
      {-2, 2, 0, -2.0f},
      {3, 3, 12345, 3.0f},                   // equal bounds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(randomFromSample(c.low, c.high, c.sample), c.expected)
        << c.low << ".." << c.high << " sample " << c.sample;
  }
}

TEST(Random, EqualBoundsConsumeNothing) {
  platform::seedRandom(7);
  const int first = std::rand();
  platform::seedRandom(7);
  EXPECT_EQ(random(2, 2), 2.0f);
  EXPECT_EQ(std::rand(), first);
}

TEST(Random, StaysWithinBounds) {
  platform::seedRandom(99);
  for (int i = 0; i < 10000; ++i) {
    const float r = random(1, 5);
    ASSERT_GE(r, 1.0f);
    // The upper bound is included, as the highest samples round up to it.
    ASSERT_LE(r, 5.0f);
  }
}

}  // namespace
