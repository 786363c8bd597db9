// A RenderBackend that keeps everything it is handed, so tests can see exactly what a frame
// would draw without a GPU.
//
//   platform::RecordingBackend rec;
//   platform::Canvas canvas(rec);
//   platform::setCurrentCanvas(&canvas);
//   canvas.beginFrame({1024, 768, 1024, 768});
//   circle.draw();                       // anything that draws through graphics.h
//   canvas.endFrame();
//   platform::setCurrentCanvas(nullptr);
//   const auto& calls = rec.frames().back().drawCalls;  // one vector of vertices per call
//
// Vertices are in logical pixels, already transformed; three make a triangle. A frame usually
// has one draw call (see canvas.h for when there are more).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace platform {

class RecordingBackend final : public RenderBackend {
 public:
  struct Frame {
    FrameSetup setup;
    std::vector<std::vector<Vertex>> drawCalls;
    std::vector<Blend> blends;  ///< one per draw call
    bool ended = false;  ///< endFrame has been called
  };

  void beginFrame(const FrameSetup& setup) override;
  /// Outside a frame the call is kept in a frame of its own with a zero setup.
  void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
  void endFrame() override;

  /// Every frame begun since construction or the last clear, oldest first. References stay
  /// valid until the next call of a RenderBackend operation or clear.
  const std::vector<Frame>& frames() const { return frames_; }
  /// All vertices of one frame, its draw calls joined in order.
  static std::vector<Vertex> allVertices(const Frame& frame);
  void clear() { frames_.clear(); }

 private:
  std::vector<Frame> frames_;
};

}  // namespace platform
