// Drawing into a recorded frame, and checks of what it holds: the discs that circle draws, the
// vertices, the draw calls and the device pixels a quad covers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <span>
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

/// The same positions and colours, vertex for vertex (texture coordinates aside).
inline bool sameVertices(const std::vector<platform::Vertex>& a,
                         const std::vector<platform::Vertex>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const platform::Vertex& v, const platform::Vertex& w) {
                      return v.x == w.x && v.y == w.y && v.color == w.color;
                    });
}

/// The number of vertices in each of a frame's draw calls.
inline std::vector<std::size_t> drawCallSizes(const platform::RecordingBackend::Frame& frame) {
  std::vector<std::size_t> sizes;
  for (const std::vector<platform::Vertex>& call : frame.drawCalls) sizes.push_back(call.size());
  return sizes;
}

/// The device pixels a quad covers at `scale` device pixels to a logical one.
struct DeviceBox {
  float left, top, right, bottom;
};
inline DeviceBox deviceBox(std::span<const platform::Vertex> quad, float scale) {
  DeviceBox box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const platform::Vertex& v : quad) {
    box.left = std::min(box.left, v.x * scale);
    box.right = std::max(box.right, v.x * scale);
    box.top = std::min(box.top, v.y * scale);
    box.bottom = std::max(box.bottom, v.y * scale);
  }
  return box;
}

}  // namespace testsupport
