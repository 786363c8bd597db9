// When the run loop starts its frames, for swaps that wait for the display and swaps that do not.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "param_names.h"

namespace platform {
namespace {

struct PacingCase {
  const char* name;
  double refreshHz;
  // How long each frame's work and swap take, in periods of the pacer.
  std::vector<double> framePeriods;
  // When each frame should start, in periods after the first.
  std::vector<double> expectedStarts;
};

std::ostream& operator<<(std::ostream& out, const PacingCase& c) { return out << c.name; }

class Pacing : public testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, StartsEachFrameWhenTheDisplayWouldShowIt) {
  const PacingCase& c = GetParam();
  FramePacer pacer(c.refreshHz);
  const double period = pacer.periodS();
  double start = 10.0;  // any clock
  const double first = start;
  ASSERT_EQ(c.framePeriods.size(), c.expectedStarts.size());
  for (std::size_t i = 0; i < c.framePeriods.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const double swapped = start + c.framePeriods[i] * period;
    const double next = pacer.nextFrameAt(swapped);
    EXPECT_GE(next, swapped);
    EXPECT_NEAR((next - first) / period, c.expectedStarts[i], 1e-9);
    start = next;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, Pacing,
    testing::Values(
        // The first swap returns at once: nothing to pace against yet.
        PacingCase{"SwapsThatReturnAtOnceArePacedAPeriodApart", 60,
                   {0.01, 0.01, 0.01, 0.01},
                   {0.01, 1.01, 2.01, 3.01}},
        PacingCase{"SwapsThatWaitForTheDisplayAreNeverHeldBack", 60,
                   {1.0, 1.0, 0.999, 1.001, 0.98},
                   {1.0, 2.0, 2.999, 4.0, 4.98}},
        // Within a sixteenth of a period counts as the display's own pacing, so a display a
        // little faster than its reported rate is never made to miss a refresh.
        PacingCase{"SwapsNearlyAPeriodApartAreNotHeldBack", 75,
                   {1.0, 0.97, 0.95, 0.94},
                   {1.0, 1.97, 2.92, 3.86}},
        // Frames that take most of a period where nothing waits for the display still come
        // a period apart, not faster than its rate.
        PacingCase{"LongFramesThatEndEarlyAreHeldBackToAPeriod", 60,
                   {0.9, 0.8, 0.93, 0.76},
                   {0.9, 1.9, 2.9, 3.9}},
        PacingCase{"ASlowFrameRestartsTheCadenceWithoutCatchingUp", 60,
                   {0.1, 2.5, 0.1, 0.1},
                   {0.1, 2.6, 3.6, 4.6}},
        PacingCase{"AnUnknownRateIsTakenAs60Hz", 0, {0.0, 0.0}, {0.0, 1.0}}),
    testsupport::ByName());

TEST(FramePacerPeriod, IsOneOverTheRefreshRateOr60HzWhenUnknown) {
  EXPECT_DOUBLE_EQ(FramePacer(60).periodS(), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer(144).periodS(), 1.0 / 144);
  EXPECT_DOUBLE_EQ(FramePacer(0).periodS(), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer(-1).periodS(), 1.0 / 60);
}

}  // namespace
}  // namespace platform
