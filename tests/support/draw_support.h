// Drawing into a recorded frame, and a checker for the discs that circle draws.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "ballpit/platform/canvas.h"
#include "ballpit/testing/recording_backend.h"

namespace testsupport {

/// Draws into a 1024 x 768 frame and hands back every vertex of it, in order.
class FrameRecorder {
 public:
  FrameRecorder() : canvas(backend) {}

  std::vector<platform::Vertex> record(const std::function<void()>& draw) {
    platform::setCurrentCanvas(&canvas);
    canvas.beginFrame({1024, 768, 1024, 768});
    draw();
    canvas.endFrame();
    platform::setCurrentCanvas(nullptr);
    return platform::RecordingBackend::allVertices(backend.frames().back());
  }

  platform::RecordingBackend backend;
  platform::Canvas canvas;
};

/// Checks the 60 vertices from `first` on: a disc of 20 triangles (centre, p_i, p_i+1) with
/// p_i at angle 2 pi i / 20 + rotation about `centre`, all in `color`.
inline void expectDisc(const std::vector<platform::Vertex>& vertices, std::size_t first,
                       platform::Vec2f centre, float radius, double rotationRad,
                       platform::Color color) {
  ASSERT_GE(vertices.size(), first + 60);
  auto rim = [&](int i) {
    const double a = 2 * std::numbers::pi * (i % 20) / 20 + rotationRad;
    return platform::Vec2f{centre.x + radius * static_cast<float>(std::cos(a)),
                           centre.y + radius * static_cast<float>(std::sin(a))};
  };
  constexpr float tolerance = 1e-3f;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const platform::Vertex* t = &vertices[first + 3 * static_cast<std::size_t>(i)];
    const platform::Vec2f expected[3] = {centre, rim(i), rim(i + 1)};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(t[k].x, expected[k].x, tolerance);
      EXPECT_NEAR(t[k].y, expected[k].y, tolerance);
      EXPECT_EQ(t[k].color, color);
    }
  }
}

}  // namespace testsupport
