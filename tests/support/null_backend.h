// A RenderBackend that keeps nothing: what the CPU side of a frame costs without OpenGL.
#pragma once

#include <cstddef>
#include <span>

#include "ballpit/platform/render_backend.h"

namespace testsupport {

class NullBackend final : public platform::RenderBackend {
 public:
  void beginFrame(const platform::FrameSetup&) override {}
  // Reads one vertex so that the batch cannot be optimised away.
  void drawTriangles(std::span<const platform::Vertex> vertices, platform::Blend) override {
    vertices_ += vertices.size();
    lastX_ = vertices.back().x;
  }
  void endFrame() override {}

  std::size_t vertices() const { return vertices_; }
  float lastX() const { return lastX_; }

 private:
  std::size_t vertices_ = 0;
  float lastX_ = 0;
};

}  // namespace testsupport
