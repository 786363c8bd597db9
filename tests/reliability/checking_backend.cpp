// The backend that checks every vertex of a frame. In the fuzz build it is compiled without
// coverage: it is the checker, not the code under test, and looks at every vertex.
#include <cmath>

#include "sandbox_driver.h"

namespace reliability {

void CheckingBackend::beginFrame(const platform::FrameSetup& setup) {
  allFinite = true;
  anyWhite = false;
  FrameCopy::beginFrame(setup);
}

void CheckingBackend::drawTriangles(std::span<const platform::Vertex> vertices,
                                    platform::Blend blend) {
  FrameCopy::drawTriangles(vertices, blend);
  const platform::Color white(255);
  for (const platform::Vertex& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) allFinite = false;
    if (!(v.color == white)) continue;
    if (!anyWhite) {
      whiteLeft = whiteRight = v.x;
      whiteTop = whiteBottom = v.y;
      anyWhite = true;
    }
    if (v.x < whiteLeft) whiteLeft = v.x;
    if (v.x > whiteRight) whiteRight = v.x;
    if (v.y < whiteTop) whiteTop = v.y;
    if (v.y > whiteBottom) whiteBottom = v.y;
  }
}

}  // namespace reliability
