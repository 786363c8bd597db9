// The canvas's transforms beyond translate and rotate: scaling, and a whole matrix at once.
#include "ballpit/platform/canvas.h"

#include <cmath>

#include "ballpit/platform/log.h"

namespace platform {

void Canvas::scale(float sx, float sy) {
  // An infinite or NaN factor would poison every vertex drawn until popMatrix.
  if (!std::isfinite(sx) || !std::isfinite(sy)) {
    log(LogLevel::Error, "scale : - factors must be finite -");
    return;
  }
  matrix_ = matrix_ * Affine::scale(sx, sy);
}

void Canvas::multiplyMatrix(const Affine& local) { matrix_ = matrix_ * local; }

}  // namespace platform
