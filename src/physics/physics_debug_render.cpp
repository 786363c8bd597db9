// Box2D debug drawing through the platform's drawing calls.
#include "ballpit/physics/physics_debug_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ballpit/platform/geometry.h"
#include "ballpit/platform/graphics.h"

using platform::Vec2f;

namespace {

// Solid shapes are filled at half of Box2D's alpha, under an opaque outline.
constexpr float FILL_ALPHA = 0.5f;
// Length of the axes drawn for a transform, in metres.
constexpr float AXIS_LENGTH_M = 0.4f;

int toByte(float unit) { return static_cast<int>(std::lround(unit * 255.0f)); }

void useColor(const b2Color& color, float alpha) {
  platform::setColor(toByte(color.r), toByte(color.g), toByte(color.b), toByte(alpha));
}

// Saves the caller's colour, blending and line width around one debug shape, whose lines
// are one pixel wide whatever the caller's are.
class DebugStyle {
 public:
  DebugStyle() {
    platform::pushStyle();
    platform::enableAlphaBlending();
    platform::setLineWidth(1);
  }
  ~DebugStyle() { platform::popStyle(); }
  DebugStyle(const DebugStyle&) = delete;
  DebugStyle& operator=(const DebugStyle&) = delete;
};

}  // namespace

Vec2f PhysicsDebugRender::toPixels(const b2Vec2& metres) const {
  return {metres.x * scale, metres.y * scale};
}

void PhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 vertexCount,
                                     const b2Color& color) {
  if (vertexCount < 2) return;
  DebugStyle style;
  useColor(color, color.a);
  for (int32 i = 0; i < vertexCount; ++i) {
    platform::line(toPixels(vertices[i]), toPixels(vertices[(i + 1) % vertexCount]));
  }
}

void PhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount,
                                          const b2Color& color) {
  if (vertexCount < 3) return;
  {
    DebugStyle style;
    useColor(color, FILL_ALPHA * color.a);
    Vec2f corners[b2_maxPolygonVertices];
    const int32 count = std::min(vertexCount, b2_maxPolygonVertices);
    for (int32 i = 0; i < count; ++i) corners[i] = toPixels(vertices[i]);
    platform::polygon({corners, static_cast<std::size_t>(count)});
  }
  DrawPolygon(vertices, vertexCount, color);
}

void PhysicsDebugRender::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  // The outline follows the same rim as circle's fill.
  b2Vec2 rim[platform::CIRCLE_SEGMENTS];
  const auto unit = platform::unitCircle();
  for (std::size_t i = 0; i < unit.size(); ++i) {
    rim[i] = center + radius * b2Vec2(unit[i].x, unit[i].y);
  }
  DrawPolygon(rim, platform::CIRCLE_SEGMENTS, color);
}

void PhysicsDebugRender::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                         const b2Color& color) {
  {
    DebugStyle style;
    useColor(color, FILL_ALPHA * color.a);
    const Vec2f c = toPixels(center);
    platform::circle(c.x, c.y, radius * scale);
  }
  DrawCircle(center, radius, color);
  // A radius along the axis shows how far the body has turned.
  DrawSegment(center, center + radius * axis, color);
}

void PhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  DebugStyle style;
  useColor(color, color.a);
  platform::line(toPixels(p1), toPixels(p2));
}

void PhysicsDebugRender::DrawTransform(const b2Transform& xf) {
  DrawSegment(xf.p, xf.p + AXIS_LENGTH_M * xf.q.GetXAxis(), b2Color(1, 0, 0));
  DrawSegment(xf.p, xf.p + AXIS_LENGTH_M * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void PhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
  DebugStyle style;
  useColor(color, color.a);
  const Vec2f c = toPixels(p);
  platform::circle(c.x, c.y, size / 2);
}
