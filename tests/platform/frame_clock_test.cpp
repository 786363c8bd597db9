// The frame time and rate the run loop reports, from the frames' start times.
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FrameClock, TheFrameTimeIsTheGapBetweenTheLastTwoStarts) {
  FrameClock clock;
  EXPECT_EQ(clock.frameTime(), 0);
  clock.frameStarted(10);
  EXPECT_EQ(clock.frameTime(), 0) << "one frame has no gap yet";
  clock.frameStarted(10.25);
  EXPECT_DOUBLE_EQ(clock.frameTime(), 0.25);
  clock.frameStarted(10.3);
  EXPECT_NEAR(clock.frameTime(), 0.05, 1e-12);
}

TEST(FrameClock, TheRateCountsTheFramesThatStartedInTheLastSecond) {
  FrameClock clock;
  EXPECT_EQ(clock.frameRate(5), 0);
  for (int i = 0; i < 120; ++i) clock.frameStarted(i / 60.0);
  // Frames 60/60 to 119/60 lie within the second before 119/60 + 0.001.
  EXPECT_EQ(clock.frameRate(119 / 60.0 + 0.001), 60);
  // A pause: the rate falls as the frames age.
  EXPECT_EQ(clock.frameRate(2.5), 29);
  EXPECT_EQ(clock.frameRate(10), 0);
}

TEST(FrameClock, ARingOfFramesFasterThanItHoldsCountsAtMostItsSize) {
  FrameClock clock;
  for (std::size_t i = 0; i < 3 * FrameClock::CAPACITY; ++i) {
    clock.frameStarted(static_cast<double>(i) * 1e-4);
  }
  const double last = static_cast<double>(3 * FrameClock::CAPACITY - 1) * 1e-4;
  EXPECT_EQ(clock.frameRate(last), static_cast<double>(FrameClock::CAPACITY));
  EXPECT_NEAR(clock.frameTime(), 1e-4, 1e-12);
}

}  // namespace
}  // namespace platform
