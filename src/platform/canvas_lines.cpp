// Lines wider than a pixel with their corners joined, and the outlines of shapes.
#include "ballpit/platform/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "ballpit/platform/graphics.h"

namespace platform {
namespace {

// What fills the wedge that two sides' square ends leave open outside their corner: a bevel
// triangle, and the miter's triangle beyond it when the miter is short enough.
struct Join {
  std::array<Vec2f, 6> corners;
  std::size_t count = 0;
};

Vec2f normalOf(Vec2f direction) { return {-direction.y, direction.x}; }

Vec2f along(Vec2f from, Vec2f direction, float distance) {
  return {from.x + direction.x * distance, from.y + direction.y * distance};
}

// The join at `corner` of a side arriving along the unit vector `in` and one leaving along
// `out`, for a line `half` wide on each side of its path.
Join joinAt(Vec2f corner, Vec2f in, Vec2f out, float half) {
  Join join;
  const float turn = in.x * out.y - in.y * out.x;
  // Straight on, the sides' ends meet; straight back, they cover each other.
  if (turn == 0) return join;
  const float outside = turn > 0 ? -half : half;
  const Vec2f inNormal = normalOf(in);
  const Vec2f outNormal = normalOf(out);
  const Vec2f endOfIn = along(corner, inNormal, outside);
  const Vec2f startOfOut = along(corner, outNormal, outside);
  join.corners[0] = corner;
  join.corners[1] = endOfIn;
  join.corners[2] = startOfOut;
  join.count = 3;
  // The tip lies half * sqrt(2 / (1 + cos)) from the corner, for the angle between the sides.
  const float onePlusCos = 1 + in.x * out.x + in.y * out.y;
  if (onePlusCos >= 2 / (Canvas::MITER_LIMIT * Canvas::MITER_LIMIT)) {
    const Vec2f bisector{inNormal.x + outNormal.x, inNormal.y + outNormal.y};
    join.corners[3] = endOfIn;
    join.corners[4] = along(corner, bisector, outside / onePlusCos);
    join.corners[5] = startOfOut;
    join.count = 6;
  }
  return join;
}

// The quad of a side from `from` to `to` along the unit vector `direction`, as the line of
// width 1 lays out its corners.
void writeSide(Vertex* out, Vec2f from, Vec2f to, Vec2f direction, float half, Color color) {
  const Vec2f across{normalOf(direction).x * half, normalOf(direction).y * half};
  const Vec2f corners[4] = {{from.x + across.x, from.y + across.y},
                            {to.x + across.x, to.y + across.y},
                            {to.x - across.x, to.y - across.y},
                            {from.x - across.x, from.y - across.y}};
  for (const int i : {0, 1, 2, 0, 2, 3}) *out++ = {corners[i].x, corners[i].y, color};
}

}  // namespace

void Canvas::setLineWidth(float logicalPx) {
  // NaN fails the comparison, and so is drawn as thin as the thinnest line.
  style_.lineWidth = logicalPx > 1 ? std::min(logicalPx, MAX_LINE_WIDTH) : 1;
}

void Canvas::polygonOutline(std::span<const Vec2f> points) {
  if (points.size() < 3) return;
  joinedPath(points, true);
}

void Canvas::circleOutline(float x, float y, float radius) {
  std::array<Vec2f, CIRCLE_SEGMENTS> rim;
  const auto unit = unitCircle();
  for (std::size_t i = 0; i < rim.size(); ++i) {
    rim[i] = {x + radius * unit[i].x, y + radius * unit[i].y};
  }
  polygonOutline(rim);
}

void Canvas::rectOutline(float x, float y, float w, float h) {
  const std::array<Vec2f, 4> corners{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
  polygonOutline(corners);
}

void Canvas::joinedPath(std::span<const Vec2f> points, bool closed) {
  if (points.size() < 2) return;
  const Color color = vertexColor();
  const float scale = contentScale_;
  const int thin = fontBlockPixels(scale);
  const int device = std::max(thin, fontBlockPixels(style_.lineWidth * scale));
  const float half = static_cast<float>(device) / (2 * scale);
  // The path runs through the middle of the pixels the line of width 1 paints, or half a
  // device pixel above and left of it where the edges would otherwise fall between device
  // pixels: then a line between whole coordinates also ends on the grid, where the thin one does.
  const float offset =
      (static_cast<float>(thin) / 2 - static_cast<float>((device - thin) % 2) / 2) / scale;
  const auto pen = [&](Vec2f local) {
    const Vec2f p = matrix_.apply(local);
    return Vec2f{std::round(p.x * scale) / scale + offset,
                 std::round(p.y * scale) / scale + offset};
  };

  const Vec2f start = pen(points.front());
  Vec2f at = start;
  std::optional<Vec2f> firstDirection;
  std::optional<Vec2f> lastDirection;
  // Each side goes into the batch with the corner before it, so that neither is split.
  const auto side = [&](Vec2f to) {
    const float length = std::hypot(to.x - at.x, to.y - at.y);
    if (length == 0) return;
    const Vec2f direction{(to.x - at.x) / length, (to.y - at.y) / length};
    const Join join = lastDirection ? joinAt(at, *lastDirection, direction, half) : Join{};
    Vertex* out = appendVertices(join.count + 6, color);
    for (std::size_t i = 0; i < join.count; ++i) {
      *out++ = {join.corners[i].x, join.corners[i].y, color};
    }
    writeSide(out, at, to, direction, half, color);
    if (!firstDirection) firstDirection = direction;
    lastDirection = direction;
    at = to;
  };
  for (std::size_t i = 1; i < points.size(); ++i) side(pen(points[i]));
  if (!closed || points.size() < 3) return;
  side(start);
  if (!firstDirection) return;
  const Join join = joinAt(start, *lastDirection, *firstDirection, half);
  if (join.count == 0) return;
  Vertex* out = appendVertices(join.count, color);
  for (std::size_t i = 0; i < join.count; ++i) {
    out[i] = {join.corners[i].x, join.corners[i].y, color};
  }
}

// The free functions of graphics.h for lines and outlines, on the current canvas.

void setLineWidth(float logicalPx) {
  if (Canvas* canvas = currentCanvas()) canvas->setLineWidth(logicalPx);
}

float getLineWidth() {
  const Canvas* canvas = currentCanvas();
  return canvas != nullptr ? canvas->lineWidth() : 1;
}

void circleOutline(float x, float y, float radius) {
  if (Canvas* canvas = currentCanvas()) canvas->circleOutline(x, y, radius);
}

void rectOutline(float x, float y, float w, float h) {
  if (Canvas* canvas = currentCanvas()) canvas->rectOutline(x, y, w, h);
}

void polygonOutline(std::span<const Vec2f> points) {
  if (Canvas* canvas = currentCanvas()) canvas->polygonOutline(points);
}

}  // namespace platform
