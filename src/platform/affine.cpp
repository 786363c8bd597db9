// Composition and the elementary transforms of the drawing matrix.
#include "ballpit/platform/affine.h"

#include <cmath>

namespace platform {

Affine Affine::translate(float x, float y, float z) {
  Affine a;
  a.translation[0] = x;
  a.translation[1] = y;
  a.translation[2] = z;
  return a;
}

Affine Affine::rotate(float degrees, float axisX, float axisY, float axisZ) {
  const float length = std::sqrt(axisX * axisX + axisY * axisY + axisZ * axisZ);
  // An axis without length has no direction, and dividing by it would fill the matrix with NaN.
  // Components so large that their squares overflow end here too, with a default Affine.
  if (length == 0 || !std::isfinite(length)) return {};
  const float x = axisX / length;
  const float y = axisY / length;
  const float z = axisZ / length;
  const float radians = degToRad(degrees);
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float t = 1 - c;
  Affine a;
  // Rotation about a unit axis by the angle. For 90 degrees about (0, 0, 1), c = 0, s = 1 and t =
  // 1: the rows become (0, -1, 0), (1, 0, 0) and (0, 0, 1), which take (1, 0, 0) to (0, 1, 0).
  a.linear[0][0] = t * x * x + c;
  a.linear[0][1] = t * x * y - s * z;
  a.linear[0][2] = t * x * z + s * y;
  a.linear[1][0] = t * x * y + s * z;
  a.linear[1][1] = t * y * y + c;
  a.linear[1][2] = t * y * z - s * x;
  a.linear[2][0] = t * x * z - s * y;
  a.linear[2][1] = t * y * z + s * x;
  a.linear[2][2] = t * z * z + c;
  return a;
}

Affine Affine::scale(float sx, float sy) {
  Affine a;
  a.linear[0][0] = sx;
  a.linear[1][1] = sy;
  return a;
}

// The result applies `inner` first. With an outer scale of 2 and an inner shift of 10, x = 3 goes
// to 26; swapped, it goes to 16.
Affine operator*(const Affine& outer, const Affine& inner) {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.linear[i][j] = outer.linear[i][0] * inner.linear[0][j] +
                       outer.linear[i][1] * inner.linear[1][j] +
                       outer.linear[i][2] * inner.linear[2][j];
    }
    // The inner shift passes through the outer linear part; the outer shift is added unchanged.
    r.translation[i] = outer.linear[i][0] * inner.translation[0] +
                       outer.linear[i][1] * inner.translation[1] +
                       outer.linear[i][2] * inner.translation[2] + outer.translation[i];
  }
  return r;
}

}  // namespace platform
