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
// has one draw call (see canvas.h for when there are more). Images arrive as textured draw
// calls, kept apart with their place among all the frame's draw calls, and the textures made
// and destroyed are kept too, with their pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace platform {

class RecordingBackend final : public RenderBackend {
 public:
  struct TexturedCall {
    TextureId texture;
    Blend blend;
    std::vector<TexturedVertex> vertices;
    /// Its place among the frame's draw calls of both kinds, from 0.
    std::size_t index;
  };

  struct Frame {
    FrameSetup setup;
    std::vector<std::vector<Vertex>> drawCalls;  ///< the coloured ones
    std::vector<Blend> blends;  ///< one per coloured draw call
    std::vector<TexturedCall> texturedCalls;
    bool ended = false;  ///< endFrame has been called
    /// Coloured and textured.
    std::size_t drawCallCount() const { return drawCalls.size() + texturedCalls.size(); }
  };

  struct Texture {
    TextureId id;
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
  };

  void beginFrame(const FrameSetup& setup) override;
  /// Outside a frame the call is kept in a frame of its own with a zero setup.
  void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
  /// Kept as drawTriangles is, whether or not the texture was made.
  void drawTexturedTriangles(std::span<const TexturedVertex> vertices, TextureId texture,
                             Blend blend) override;
  void endFrame() override;
  /// Every texture is taken, unless refuseTextures was set.
  bool createTexture(TextureId id, int width, int height,
                     std::span<const std::uint8_t> rgba) override;
  void destroyTexture(TextureId id) override;

  /// From now on createTexture keeps nothing and answers false, as a renderer too small for
  /// the texture does.
  void refuseTextures(bool refuse) { refuseTextures_ = refuse; }
  /// Every texture made, oldest first, and the names destroyed, in order.
  const std::vector<Texture>& createdTextures() const { return created_; }
  const std::vector<TextureId>& destroyedTextures() const { return destroyed_; }
  /// The textures made and not yet destroyed.
  std::size_t liveTextures() const { return created_.size() - destroyed_.size(); }

  /// Every frame begun since construction or the last clear, oldest first. References stay
  /// valid until the next call of a RenderBackend operation or clear.
  const std::vector<Frame>& frames() const { return frames_; }
  /// All vertices of one frame, its draw calls joined in order.
  static std::vector<Vertex> allVertices(const Frame& frame);
  /// Forgets the frames; the textures made and destroyed are kept.
  void clear() { frames_.clear(); }

 private:
  /// The frame a draw call goes into.
  Frame& currentFrame();

  std::vector<Frame> frames_;
  std::vector<Texture> created_;
  std::vector<TextureId> destroyed_;
  bool refuseTextures_ = false;
};

}  // namespace platform
