// The CPU side of drawing: transforms and colours vertices into one batch per frame.
#include "ballpit/platform/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ballpit/platform/graphics.h"

namespace platform {
namespace {

// Frames usually stay well below the capacity; the batch grows past this only when needed.
constexpr std::size_t INITIAL_BATCH_VERTICES = std::size_t{1} << 16;
// Only a reservation for the matrix and style stacks; deeper nesting makes them grow.
constexpr std::size_t INITIAL_STACK_DEPTH = 32;
// The most triangles of a polygon's fan that one batch holds.
constexpr std::size_t FAN_TRIANGLES_PER_BATCH = Canvas::BATCH_CAPACITY / 3;
// Far beyond any display, and exact as a float.
constexpr float MAX_FONT_BLOCK_PIXELS = 1 << 20;

// `over` blended by its alpha onto the opaque `under`, rounded to the nearest 8-bit value as
// the framebuffer's source-alpha blending rounds it.
Color blendOnto(Color under, Color over) {
  const int alpha = over.a;
  const auto mix = [alpha](int src, int dst) {
    // Adding 127 turns the truncating division into rounding to nearest: 3 over 0 at alpha 128 is
    // 384 / 255, about 1.506, and (384 + 127) / 255 gives 2.
    return (src * alpha + dst * (255 - alpha) + 127) / 255;
  };
  return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
}

}  // namespace

// Computed once, on the first call, and kept in static storage, so the returned span stays valid.
// The points start at (1, 0).
std::span<const Vec2f, CIRCLE_SEGMENTS> unitCircle() {
  static const std::array<Vec2f, CIRCLE_SEGMENTS> rim = [] {
    std::array<Vec2f, CIRCLE_SEGMENTS> points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / CIRCLE_SEGMENTS;
      points[i] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    return points;
  }();
  return rim;
}

Canvas::Canvas(RenderBackend& backend) : backend_(backend) {
  // Resized rather than reserved, because vertices are written through raw pointers. batch_.size()
  // is the room there is, batchSize_ the part in use.
  batch_.resize(INITIAL_BATCH_VERTICES);
  matrixStack_.reserve(INITIAL_STACK_DEPTH);
  styleStack_.reserve(INITIAL_STACK_DEPTH);
}

// Drops whatever was recorded since the last flush and any matrices left pushed. The style and its
// stack are not touched, so they carry over from frame to frame.
void Canvas::beginFrame(const FrameSetup& setup) {
  matrix_ = Affine::identity();
  matrixStack_.clear();
  batchSize_ = 0;
  batchTranslucent_ = false;
  lastDisc_.reset();
  lastFill_.reset();
  if (images_) releaseFrameImages();
  frameStats_ = {};
  // Zero, negative and NaN scales become 1, since line divides by this value.
  contentScale_ = setup.contentScale > 0 ? setup.contentScale : 1;
  inFrame_ = true;
  backend_.beginFrame(setup);
}

void Canvas::endFrame() {
  if (!inFrame_) return;
  // Must run while inFrame_ is still set, as flush discards the batch outside a frame. It also has
  // to precede the copy of the statistics, which would otherwise lack the last draw call.
  flush();
  backend_.endFrame();
  inFrame_ = false;
  lastFrameStats_ = frameStats_;
  // Only now: the backend may draw the frame's batches again until its end (the gate does).
  if (images_) releaseFrameImages();
}

FrameStats Canvas::lastFrameStats() const { return lastFrameStats_; }

// The span points into batch_, so it is good only until the next drawing call, which may overwrite
// or reallocate the storage.
std::span<const Vertex> Canvas::pendingVertices() const { return {batch_.data(), batchSize_}; }

void Canvas::setColor(Color color) { style_.color = color; }

void Canvas::setAlphaBlending(bool enabled) { style_.alphaBlending = enabled; }

void Canvas::pushStyle() { styleStack_.push_back(style_); }

void Canvas::popStyle() {
  if (styleStack_.empty()) return;
  style_ = styleStack_.back();
  styleStack_.pop_back();
}

void Canvas::pushMatrix() { matrixStack_.push_back(matrix_); }

void Canvas::popMatrix() {
  if (matrixStack_.empty()) return;
  matrix_ = matrixStack_.back();
  matrixStack_.pop_back();
}

// Multiplied on the right, so the newest transform acts first on a local point: a rotate after a
// translate turns shapes about the translated origin.
void Canvas::translate(float x, float y, float z) {
  matrix_ = matrix_ * Affine::translate(x, y, z);
}

void Canvas::rotate(float degrees, float axisX, float axisY, float axisZ) {
  matrix_ = matrix_ * Affine::rotate(degrees, axisX, axisY, axisZ);
}

void Canvas::triangle(Vec2f a, Vec2f b, Vec2f c) {
  const Color color = vertexColor();
  Vertex* out = appendVertices(3, color);
  for (const Vec2f local : {a, b, c}) {
    const Vec2f p = matrix_.apply(local);
    *out++ = {p.x, p.y, color};
  }
}

// Fills the outline as a fan around its first point, so 4 points give 2 triangles and 6 vertices.
// A fan covers convex outlines exactly. If the fill recorded just before has the same vertices and
// is opaque, that one is recoloured instead of keeping a second layer.
void Canvas::polygon(std::span<const Vec2f> points) {
  if (points.size() < 3) return;
  const Color color = vertexColor();
  const std::size_t triangles = points.size() - 2;
  if (triangles > FAN_TRIANGLES_PER_BATCH) {
    recordSplitFan(points, color);
    return;
  }
  const std::size_t count = 3 * triangles;
  // Both are saved before appendVertices, which clears lastFill_ and may mark the batch
  // translucent.
  const std::optional<FillPlace> twin = lastFill_;
  const bool wasTranslucent = batchTranslucent_;
  writeFan(appendVertices(count, color), points, 0, triangles, color);
  const std::size_t start = batchSize_ - count;
  // Also fails if appendVertices had to flush: start is then 0, while the twin's end is at least
  // 3.
  if (twin && twin->count == count && twin->first + count == start) {
    Vertex* under = batch_.data() + twin->first;
    const Vertex* over = batch_.data() + start;
    const bool samePlace = std::equal(under, under + count, over, [](Vertex u, Vertex o) {
      return u.x == o.x && u.y == o.y;
    });
    // A fill has a single colour, so its first vertex speaks for the rest. blendOnto is only right
    // over an opaque colour.
    if (samePlace && under->color.a == 255) {
      const Color blended = blendOnto(under->color, color);
      for (std::size_t i = 0; i < count; ++i) under[i].color = blended;
      // Takes the new vertices off again and restores the saved state, so the batch can remain
      // opaque and a third identical fill can merge as well.
      batchSize_ = start;
      batchTranslucent_ = wasTranslucent;
      lastFill_ = twin;
      return;
    }
  }
  lastFill_ = FillPlace{start, count};
}

void Canvas::recordSplitFan(std::span<const Vec2f> points, Color color) {
  const std::size_t triangles = points.size() - 2;
  for (std::size_t done = 0; done < triangles;) {
    // With fewer than 3 free places, part would be 0 and the loop would never advance.
    if (BATCH_CAPACITY - batchSize_ < 3) flush();
    const std::size_t part = std::min(triangles - done, (BATCH_CAPACITY - batchSize_) / 3);
    writeFan(appendVertices(3 * part, color), points, done, done + part, color);
    done += part;
  }
}

void Canvas::writeFan(Vertex* out, std::span<const Vec2f> points, std::size_t firstTriangle,
                      std::size_t endTriangle, Color color) const {
  const Vec2f first = matrix_.apply(points[0]);
  // Triangle i joins points 0, i + 1 and i + 2, so a part that starts at triangle 5 resumes with
  // point 6.
  Vec2f previous = matrix_.apply(points[firstTriangle + 1]);
  for (std::size_t i = firstTriangle + 2; i < endTriangle + 2; ++i) {
    const Vec2f next = matrix_.apply(points[i]);
    *out++ = {first.x, first.y, color};
    *out++ = {previous.x, previous.y, color};
    *out++ = {next.x, next.y, color};
    previous = next;
  }
}

void Canvas::rect(float x, float y, float w, float h) {
  const std::array<Vec2f, 4> corners{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
  polygon(corners);
}

void Canvas::line(Vec2f a, Vec2f b) {
  if (style_.lineWidth > 1) return joinedPath(std::array{a, b}, false);
  const Color color = vertexColor();
  // The thin pen is a whole number of framebuffer pixels, expressed in window units: at scale 1.5
  // it is 2 pixels, or about 1.33 units.
  const float width = static_cast<float>(fontBlockPixels(contentScale_)) / contentScale_;
  const auto pen = [&](Vec2f local) {
    const Vec2f p = matrix_.apply(local);
    // Snaps to the pixel grid, then moves to the middle of the pen. At scale 1, x = 10.3 becomes
    // 10 and then 10.5, the centre of that pixel.
    return Vec2f{std::round(p.x * contentScale_) / contentScale_ + width / 2,
                 std::round(p.y * contentScale_) / contentScale_ + width / 2};
  };
  const Vec2f from = pen(a);
  const Vec2f to = pen(b);
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  // Ends that snap to the same place draw nothing, which also keeps the divisions below from
  // dividing by zero.
  if (length == 0) return;
  // Half the pen's width across the line.
  const Vec2f across{-(to.y - from.y) / length * width / 2, (to.x - from.x) / length * width / 2};
  const Vec2f corners[4] = {{from.x + across.x, from.y + across.y},
                            {to.x + across.x, to.y + across.y},
                            {to.x - across.x, to.y - across.y},
                            {from.x - across.x, from.y - across.y}};
  Vertex* out = appendVertices(6, color);
  for (const int i : {0, 1, 2, 0, 2, 3}) *out++ = {corners[i].x, corners[i].y, color};
}

void Canvas::polyline(std::span<const Vec2f> points, bool closed) {
  if (style_.lineWidth > 1) return joinedPath(points, closed);
  for (std::size_t i = 1; i < points.size(); ++i) line(points[i - 1], points[i]);
  // With two points the closing line would retrace the first and darken or double a translucent
  // colour.
  if (closed && points.size() > 2) line(points.back(), points.front());
}

void Canvas::circle(float x, float y, float radius) {
  const Color color = vertexColor();
  const DiscPlace place{matrix_, x, y, radius};
  // The same disc drawn again directly over an opaque one only recolours it. lastDisc_ stays set,
  // so further repeats merge too.
  if (Vertex* twin = opaqueDiscAt(place)) {
    const Color blended = blendOnto(twin->color, color);
    for (std::size_t i = 0; i < CIRCLE_VERTICES; ++i) twin[i].color = blended;
    return;
  }
  Vertex* out = appendVertices(CIRCLE_VERTICES, color);
  // Set after appendVertices, which clears it.
  lastDisc_ = place;
  const Vec2f centre = matrix_.apply({x, y});
  // Transform each rim point once; every one of them is shared by two triangles.
  std::array<Vec2f, CIRCLE_SEGMENTS> rim;
  const auto unit = unitCircle();
  for (std::size_t i = 0; i < rim.size(); ++i) {
    rim[i] = matrix_.apply({x + radius * unit[i].x, y + radius * unit[i].y});
  }
  for (std::size_t i = 0; i < rim.size(); ++i) {
    // The remainder wraps the last rim point round to the first, closing the disc.
    const Vec2f next = rim[(i + 1) % rim.size()];
    out[3 * i] = {centre.x, centre.y, color};
    out[3 * i + 1] = {rim[i].x, rim[i].y, color};
    out[3 * i + 2] = {next.x, next.y, color};
  }
}

void Canvas::addQuad(const Affine& matrix, float left, float top, float right, float bottom,
                     Color color) {
  Vertex* out = appendVertices(6, color);
  const Vec2f topLeft = matrix.apply({left, top});
  const Vec2f topRight = matrix.apply({right, top});
  const Vec2f bottomRight = matrix.apply({right, bottom});
  const Vec2f bottomLeft = matrix.apply({left, bottom});
  out[0] = {topLeft.x, topLeft.y, color};
  out[1] = {topRight.x, topRight.y, color};
  out[2] = {bottomRight.x, bottomRight.y, color};
  out[3] = {topLeft.x, topLeft.y, color};
  out[4] = {bottomRight.x, bottomRight.y, color};
  out[5] = {bottomLeft.x, bottomLeft.y, color};
}

Color Canvas::vertexColor() const {
  Color color = style_.color;
  // Without blending, colours count as opaque, so they do not switch the batch to blended drawing.
  if (!style_.alphaBlending) color.a = 255;
  return color;
}

Vertex* Canvas::opaqueDiscAt(const DiscPlace& place) {
  if (!lastDisc_ || !(*lastDisc_ == place)) return nullptr;
  // Any append or flush clears lastDisc_, so while it is set the disc is the last CIRCLE_VERTICES
  // of the batch.
  Vertex* disc = batch_.data() + batchSize_ - CIRCLE_VERTICES;
  return disc->color.a == 255 ? disc : nullptr;
}

// Reserves count vertices and returns where to write them. The caller must fill them all before
// the next append, which may move the storage, and count must not exceed BATCH_CAPACITY; polygon
// splits larger fans for this reason.
Vertex* Canvas::appendVertices(std::size_t count, Color color) {
  // Subtracted, not added: batchSize_ never exceeds the capacity, so nothing can wrap.
  if (count > BATCH_CAPACITY - batchSize_) flush();
  if (batchSize_ + count > batch_.size()) {
    batch_.resize(std::min(BATCH_CAPACITY, std::max(2 * batch_.size(), batchSize_ + count)));
  }
  // One translucent vertex makes the whole batch blend until it is flushed.
  batchTranslucent_ = batchTranslucent_ || color.a != 255;
  lastDisc_.reset();
  lastFill_.reset();
  Vertex* out = batch_.data() + batchSize_;
  batchSize_ += count;
  return out;
}

void Canvas::flush() {
  // A pending image run was drawn before what the batch holds.
  if (imageRunPending_) flushImages();
  // Outside a frame the vertices are discarded without being drawn or counted.
  if (inFrame_ && batchSize_ != 0) {
    const Blend blend = batchTranslucent_ ? Blend::SourceAlpha : Blend::Opaque;
    backend_.drawTriangles(pendingVertices(), blend);
    ++frameStats_.drawCalls;
    if (blend == Blend::SourceAlpha) ++frameStats_.blendedDrawCalls;
    frameStats_.vertices += batchSize_;
  }
  batchSize_ = 0;
  batchTranslucent_ = false;
  lastDisc_.reset();
  lastFill_.reset();
}

int fontBlockPixels(float contentScale) {
  // Capped before rounding, so that no scale rounds past what an int holds; NaN gives 1.
  if (!(contentScale > 1)) return 1;
  // Halves round up here: 1.25 gives 1, 1.5 gives 2 and 2.5 gives 3.
  return static_cast<int>(std::lround(std::min(contentScale, MAX_FONT_BLOCK_PIXELS)));
}

}  // namespace platform
