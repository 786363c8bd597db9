// What the start-up benchmark looks for in a window to know that its first frame is there.
#pragma once

namespace bench {

struct Rgb {
  int r;
  int g;
  int b;
};

// The baseline's one clear colour: not black, so it cannot be mistaken for an empty window.
inline constexpr Rgb BASELINE_CLEAR{51, 102, 153};

}  // namespace bench
