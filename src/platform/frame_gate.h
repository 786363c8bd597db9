// Lets a frame through to the renderer only when it would change the picture on screen.
//
// Cost model. A frame held back costs one comparison of its setup and one memcmp of each batch
// against the frame shown last, which the gate keeps (12 bytes a vertex). A frame let through
// also costs one memcpy of each batch into that copy. Neither allocates once the copy has
// reached the size of the largest frame.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

namespace platform {

/// Sits between a canvas and the backend that draws. A frame whose setup and every batch
/// (vertices bit for bit, and blend) equal those of the last frame let through is held back
/// whole: the target sees none of it. Any other frame is let through whole, as the canvas
/// handed it over, and becomes the frame to compare with. Bitwise equal vertices give the same
/// pixels, so a held-back frame is one the screen already shows.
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
  void endFrame() override;

 private:
  struct Batch {
    std::size_t first;
    std::size_t count;
    Blend blend;
  };

  /// From here on the frame goes through: the target begins it and gets the batches held so
  /// far, which equal those of the frame shown.
  void open();
  bool sameAsShown(std::span<const Vertex> vertices, Blend blend) const;
  void keep(std::span<const Vertex> vertices, Blend blend);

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
  std::vector<Batch> shownBatches_;
  /// Batches of the current frame so far.
  std::size_t batches_ = 0;
};

}  // namespace platform
