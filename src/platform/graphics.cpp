// The free drawing functions: each forwards to the current drawing context's state, and
// draws on its canvas if there is one.
#include "ballpit/platform/graphics.h"

#include "ballpit/platform/canvas.h"
#include "drawing_context.h"

namespace platform {
namespace {

// Keeps no state of its own: a call looks up the current canvas or the current drawing state at
// the moment it runs. Calls that draw, or that change the canvas's style or transform, go through
// onCanvas, which drops them when there is no canvas. The background colour and the view size live
// in the drawing state instead, so they can be set and read without a canvas. Queries that want a
// canvas have a fallback for when there is none.
template <typename Fn>
void onCanvas(Fn&& fn) {
  if (Canvas* canvas = currentCanvas()) fn(*canvas);
}

}  // namespace

void background(int r, int g, int b, int a) {
  currentDrawingState().background = Color(r, g, b, a);
}

Color getBackground() { return currentDrawingState().background; }

void setColor(int gray) { setColor(Color(gray)); }

void setColor(int r, int g, int b) { setColor(Color(r, g, b)); }

void setColor(int r, int g, int b, int a) { setColor(Color(r, g, b, a)); }

// The other overloads end here, so a colour reaches the canvas in one place. Without a canvas it
// is dropped, not kept for a later one.
void setColor(Color color) {
  onCanvas([&](Canvas& canvas) { canvas.setColor(color); });
}

// `alpha` replaces the colour's own alpha; the two are not multiplied.
void setColor(Color color, int alpha) { setColor(Color(color.r, color.g, color.b, alpha)); }

Color getColor() {
  const Canvas* canvas = currentCanvas();
  return canvas != nullptr ? canvas->color() : Color{};
}

void pushMatrix() {
  onCanvas([](Canvas& canvas) { canvas.pushMatrix(); });
}

void popMatrix() {
  onCanvas([](Canvas& canvas) { canvas.popMatrix(); });
}

void translate(float x, float y, float z) {
  onCanvas([&](Canvas& canvas) { canvas.translate(x, y, z); });
}

void rotate(float degrees, float axisX, float axisY, float axisZ) {
  onCanvas([&](Canvas& canvas) { canvas.rotate(degrees, axisX, axisY, axisZ); });
}

// A turn about the z axis, which stays within the xy plane.
void rotate(float degrees) { rotate(degrees, 0, 0, 1); }

void scale(float sx, float sy) {
  onCanvas([&](Canvas& canvas) { canvas.scale(sx, sy); });
}

void circle(float x, float y, float radius) {
  onCanvas([&](Canvas& canvas) { canvas.circle(x, y, radius); });
}

void triangle(Vec2f a, Vec2f b, Vec2f c) {
  onCanvas([&](Canvas& canvas) { canvas.triangle(a, b, c); });
}

void rect(float x, float y, float w, float h) {
  onCanvas([&](Canvas& canvas) { canvas.rect(x, y, w, h); });
}

void polygon(std::span<const Vec2f> points) {
  onCanvas([&](Canvas& canvas) { canvas.polygon(points); });
}

void line(Vec2f a, Vec2f b) {
  onCanvas([&](Canvas& canvas) { canvas.line(a, b); });
}

void polyline(std::span<const Vec2f> points, bool closed) {
  onCanvas([&](Canvas& canvas) { canvas.polyline(points, closed); });
}

void pushStyle() {
  onCanvas([](Canvas& canvas) { canvas.pushStyle(); });
}

void popStyle() {
  onCanvas([](Canvas& canvas) { canvas.popStyle(); });
}

void enableAlphaBlending() {
  onCanvas([](Canvas& canvas) { canvas.setAlphaBlending(true); });
}

void disableAlphaBlending() {
  onCanvas([](Canvas& canvas) { canvas.setAlphaBlending(false); });
}

void drawBitmapString(std::string_view text, float x, float y) {
  onCanvas([&](Canvas& canvas) { canvas.drawBitmapString(text, x, y); });
}

void drawText(std::string_view text, float x, float y, int size) {
  onCanvas([&](Canvas& canvas) { canvas.drawText(text, x, y, size); });
}

Vec2f measureText(std::string_view text, int size) {
  const Canvas* canvas = currentCanvas();
  // Without a canvas the size comes from textExtent, so text can still be measured.
  return canvas != nullptr ? canvas->measureText(text, size) : textExtent(text, size, 1);
}

int getWidth() { return currentDrawingState().viewWidth; }

int getHeight() { return currentDrawingState().viewHeight; }

// Only records the numbers that getWidth and getHeight return; the canvas is not told.
// InputDispatch::resized calls this before windowResized, so the application already reads the new
// size there.
void setViewSize(int width, int height) {
  DrawingState& state = currentDrawingState();
  state.viewWidth = width;
  state.viewHeight = height;
}

}  // namespace platform
