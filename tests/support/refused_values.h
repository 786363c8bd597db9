// What the refusal tests of the physics layer share: the values no call may take, the words a
// point it cannot work with is refused in, and points compared to a tolerance.
#pragma once

#include <limits>
#include <string>

#include <gmock/gmock.h>

#include "ballpit/platform/geometry.h"

namespace testsupport {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

inline const std::string POINT_REFUSAL = "must be finite and within 3e+13 px of the origin";

/// A point within `tolerance` of `expected` on each axis.
inline testing::Matcher<platform::Vec2f> near(platform::Vec2f expected, float tolerance) {
  return testing::AllOf(
      testing::Field(&platform::Vec2f::x, testing::FloatNear(expected.x, tolerance)),
      testing::Field(&platform::Vec2f::y, testing::FloatNear(expected.y, tolerance)));
}

}  // namespace testsupport
