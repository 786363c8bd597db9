// The drawing state behind graphics.h: matrix and style stacks and one CPU batch of
// triangles, handed to a RenderBackend once per frame (or earlier, when the batch is full).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/render_backend.h"

namespace platform {

struct FrameStats {
  int drawCalls = 0;
  std::size_t vertices = 0;
};

class Canvas {
 public:
  // `backend` must outlive the canvas.
  explicit Canvas(RenderBackend& backend);

  // Starts a frame: resets the matrix to the identity and tells the backend the viewport,
  // projection and clear colour (the background).
  void beginFrame(int framebufferWidth, int framebufferHeight, int windowWidth, int windowHeight);
  // Flushes what is left of the batch and ends the frame.
  void endFrame();
  // Draw calls and vertices handed to the backend by the last completed frame.
  FrameStats lastFrameStats() const;
  // The vertices recorded since the last flush.
  std::span<const Vertex> pendingVertices() const;

  // The operations of graphics.h (see there) act on the current canvas.
  // ...declared here by the renderer's implementation.
};

// The canvas the free drawing functions draw on; null until a window or a test sets one.
void setCurrentCanvas(Canvas* canvas);
Canvas* currentCanvas();

}  // namespace platform
