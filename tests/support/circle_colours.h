// The colours of the sandbox's circles in a screenshot, for the window tests and the
// benchmarks that read its pixels.
#pragma once

#include "x_session.h"

namespace testsupport {

// An awake circle is painted (0, 255, blueLevel).
inline bool isAwakeColour(Rgb pixel) { return pixel.r == 0 && pixel.g == 255; }
// A sleeping one has white at alpha 100 over that: red 100/255 of 255, green still 255.
inline bool isPaleColour(Rgb pixel) { return pixel.r >= 99 && pixel.r <= 101 && pixel.g == 255; }
inline bool isCircleColour(Rgb pixel) { return isAwakeColour(pixel) || isPaleColour(pixel); }

}  // namespace testsupport
