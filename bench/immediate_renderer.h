// The sandbox's picture drawn the plain immediate-mode way, the reference that ballpit's
// batched drawing is measured against: per circle the GL matrix stack and one triangle fan of
// 20 segments, its resting overlay a second fan blended on for just that fan, the text as one
// GL_QUADS block of glyph runs, and a colour-only clear (there is nothing to test depth with).
#pragma once

#include "sandbox/sandbox_app.h"

#include <string_view>

namespace bench {

class ImmediateRenderer {
 public:
  ImmediateRenderer();

  // Draws `app`'s circles and instruction line into the current GL context, with a viewport
  // and projection of width x height pixels. Does not wait for the GL to finish.
  void frame(const SandboxApp& app, int width, int height);
  // glBegin/glEnd pairs in the last frame.
  int beginEndPairs() const { return beginEndPairs_; }

 private:
  void fan(float radius);
  void text(std::string_view line, float x, float y);

  static constexpr int FAN_SEGMENTS = 20;
  float unitX_[FAN_SEGMENTS + 1];
  float unitY_[FAN_SEGMENTS + 1];
  int beginEndPairs_ = 0;
};

}  // namespace bench
