// A RenderBackend that keeps nothing: what the CPU side of a frame costs without OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>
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
  void drawTexturedTriangles(std::span<const platform::TexturedVertex> vertices,
                             platform::TextureId, platform::Blend) override {
    vertices_ += vertices.size();
    lastX_ = vertices.back().x;
  }
  void endFrame() override {}
  // Takes every texture and keeps none of it.
  bool createTexture(platform::TextureId, int, int, std::span<const std::uint8_t>) override {
    return true;
  }
  void destroyTexture(platform::TextureId) override {}

  std::size_t vertices() const { return vertices_; }
  float lastX() const { return lastX_; }

 private:
  std::size_t vertices_ = 0;
  float lastX_ = 0;
};

}  // namespace testsupport
