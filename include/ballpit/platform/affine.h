// The drawing transform: a 3-D affine map whose result is projected onto the screen by
// dropping z, so that a rotation about any axis still draws as its orthographic shadow.
#pragma once

#include "ballpit/platform/geometry.h"

namespace platform {

struct Affine {
  /// Row-major linear part, then the translation: p' = linear * p + translation.
  float linear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float translation[3] = {0, 0, 0};

  static Affine identity() { return {}; }
  static Affine translate(float x, float y, float z);
  /// A right-handed rotation by `degrees` about the axis (x, y, z), which need not be of unit
  /// length. In window pixels (y downwards) a positive angle about (0, 0, 1) turns +x towards
  /// +y, i.e. clockwise on screen. A zero axis gives the identity.
  static Affine rotate(float degrees, float axisX, float axisY, float axisZ);
  /// Multiplies x by sx and y by sy, z untouched: a negative factor mirrors, 0 flattens.
  static Affine scale(float sx, float sy);

  /// The point (p.x, p.y, 0) mapped and projected to (x, y).
  Vec2f apply(Vec2f p) const {
    return {linear[0][0] * p.x + linear[0][1] * p.y + translation[0],
            linear[1][0] * p.x + linear[1][1] * p.y + translation[1]};
  }

  /// The map that applies `inner` first, then `outer`.
  friend Affine operator*(const Affine& outer, const Affine& inner);
  /// Equal maps send every point to the very same floats.
  friend bool operator==(const Affine&, const Affine&) = default;
};

}  // namespace platform
