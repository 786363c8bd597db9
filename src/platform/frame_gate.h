// Lets a frame through to the renderer only when it would change the picture on screen.
//
// Cost model. A frame held back costs one comparison of its setup and one memcmp of each batch
// against the frame shown last, which the gate keeps (12 bytes a vertex, 20 a textured
// one). A frame let through also costs one memcpy of each batch into that copy. Neither
// allocates once the copy has reached the size of the largest frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace platform {

/// Sits between a canvas and the backend that draws. A frame whose setup and every batch
/// (vertices bit for bit, blend, and texture for a textured batch) equal those of the last
/// frame let through is held back whole: the target sees none of it. Any other frame is let
/// through whole, as the canvas handed it over, and becomes the frame to compare with.
/// Bitwise equal vertices give the same pixels, and a texture's name always stands for the
/// same pixels (render_backend.h), so a held-back frame is one the screen already shows.
class FrameGate final : public RenderBackend {
 public:
  /// `target` must outlive the gate.
  explicit FrameGate(RenderBackend& target);

  /// Off, every frame goes straight through as it comes, for applications that draw past the
  /// canvas; on (the default), unchanged frames are held back.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  /// The current frame, from now on, or else the next one is let through, whatever it holds:
  /// the picture on screen was lost or changed behind the canvas's back.
  void invalidate();
  /// Whether the last frame ended was let through.
  bool lastFramePassed() const { return lastFramePassed_; }

  void beginFrame(const FrameSetup& setup) override;
  void drawTriangles(std::span<const Vertex> vertices, Blend blend) override;
  void drawTexturedTriangles(std::span<const TexturedVertex> vertices, TextureId texture,
                             Blend blend) override;
  void endFrame() override;
  /// Handed straight to the target, in a frame or not.
  bool createTexture(TextureId id, int width, int height,
                     std::span<const std::uint8_t> rgba) override;
  void destroyTexture(TextureId id) override;

 private:
  /// A batch of the frame shown: vertices [first, first + count) of `shown_`, or of
  /// `shownTextured_` when `texture` is not 0.
  struct Batch {
    std::size_t first;
    std::size_t count;
    Blend blend;
    TextureId texture;
    /// Where the next batch of either kind starts.
    std::size_t colouredEnd;
    std::size_t texturedEnd;
  };

  /// From here on the frame goes through: the target begins it and gets the batches held so
  /// far, which equal those of the frame shown.
  void open();
  /// The bytes of either kind of batch, compared and kept alike.
  bool sameAsShown(std::span<const std::byte> bytes, std::size_t count, Blend blend,
                   TextureId texture) const;
  void keep(std::span<const std::byte> bytes, std::size_t count, Blend blend,
            TextureId texture);

  RenderBackend& target_;
  bool enabled_ = true;
  bool invalidated_ = true;
  bool inFrame_ = false;
  bool open_ = false;
  bool lastFramePassed_ = false;
  FrameSetup setup_{};
  /// The frame let through last: its setup, and its batches in `shown_`.
  bool haveShown_ = false;
  FrameSetup shownSetup_{};
  std::vector<Vertex> shown_;
  std::vector<TexturedVertex> shownTextured_;
  std::vector<Batch> shownBatches_;
  /// Batches of the current frame so far.
  std::size_t batches_ = 0;
};

}  // namespace platform
