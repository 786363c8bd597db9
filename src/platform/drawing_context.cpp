// The drawing context, the current one, and the state the free functions act on without one.
#include "drawing_context.h"

#include <cmath>

namespace platform {
namespace {

// Not owned. The destructor clears it, and while it is null currentDrawingState() falls back to
// g_withoutContext.
DrawingContext* g_current = nullptr;
// What the free functions act on while no context is current.
DrawingState g_withoutContext;

}  // namespace

// Halves round away from zero: 1501 device pixels at scale 2 are 750.5, which gives 751.
int logicalSize(int devicePixels, float contentScale) {
  return static_cast<int>(std::lround(devicePixels / static_cast<double>(contentScale)));
}

// The canvas's initializer also builds the tee, so gate_ and tee_ must stay declared before
// canvas_: the tee refers to the gate, and the canvas to whichever of the two it is given. The
// cast gives both branches one type, RenderBackend&.
DrawingContext::DrawingContext(RenderBackend& backend, Framebuffer framebuffer,
                               RenderBackend* drawnFrames)
    : gate_(backend),
      canvas_(drawnFrames != nullptr ? tee_.emplace(*drawnFrames, gate_)
                                     : static_cast<RenderBackend&>(gate_)),
      framebuffer_(framebuffer) {
  state_.canvas = &canvas_;
  state_.viewWidth = logicalSize(framebuffer.deviceWidth, framebuffer.contentScale);
  state_.viewHeight = logicalSize(framebuffer.deviceHeight, framebuffer.contentScale);
}

DrawingContext::~DrawingContext() {
  if (g_current == this) g_current = nullptr;
}

// The logical size stays fractional here, unlike the rounded view size: 1501 device pixels at
// scale 2 span 750.5, so the projection covers the framebuffer exactly.
FrameSetup DrawingContext::frameSetup() const {
  const Framebuffer& f = framebuffer_;
  return {f.deviceWidth,
          f.deviceHeight,
          static_cast<float>(f.deviceWidth) / f.contentScale,
          static_cast<float>(f.deviceHeight) / f.contentScale,
          state_.background,
          f.contentScale};
}

void DrawingContext::beginFrame() { canvas_.beginFrame(frameSetup()); }

void DrawingContext::endFrame() { canvas_.endFrame(); }

// In the middle of a frame, the gate opens with the setup that frame began with; the new size
// reaches the backend at the next beginFrame().
void DrawingContext::resized(int deviceWidth, int deviceHeight) {
  pictureLost();
  framebuffer_.deviceWidth = deviceWidth;
  framebuffer_.deviceHeight = deviceHeight;
}

void DrawingContext::contentScaleChanged(float contentScale) {
  pictureLost();
  framebuffer_.contentScale = contentScale;
}

void DrawingContext::pictureLost() { gate_.invalidate(); }

void DrawingContext::Tee::beginFrame(const FrameSetup& setup) {
  watcher_.beginFrame(setup);
  next_.beginFrame(setup);
}

// The gate may hold the batch back, so the watcher gets it separately.
void DrawingContext::Tee::drawTriangles(std::span<const Vertex> vertices, Blend blend) {
  watcher_.drawTriangles(vertices, blend);
  next_.drawTriangles(vertices, blend);
}

void DrawingContext::Tee::endFrame() {
  watcher_.endFrame();
  next_.endFrame();
}

void DrawingContext::Tee::drawTexturedTriangles(std::span<const TexturedVertex> vertices,
                                                TextureId texture, Blend blend) {
  watcher_.drawTexturedTriangles(vertices, texture, blend);
  next_.drawTexturedTriangles(vertices, texture, blend);
}

bool DrawingContext::Tee::createTexture(TextureId id, int width, int height,
                                        std::span<const std::uint8_t> rgba) {
  watcher_.createTexture(id, width, height, rgba);
  // The watcher's own result is dropped.
  return next_.createTexture(id, width, height, rgba);
}

void DrawingContext::Tee::destroyTexture(TextureId id) {
  watcher_.destroyTexture(id);
  next_.destroyTexture(id);
}

DrawingContext* currentDrawingContext() { return g_current; }

void setCurrentDrawingContext(DrawingContext* context) { g_current = context; }

// The reference is to one particular state: after another context becomes current, call this
// again. Nothing is carried over between states.
DrawingState& currentDrawingState() {
  return g_current != nullptr ? g_current->state_ : g_withoutContext;
}

void setCurrentCanvas(Canvas* canvas) { currentDrawingState().canvas = canvas; }

Canvas* currentCanvas() { return currentDrawingState().canvas; }

}  // namespace platform
