// Box2D debug drawing through the platform's drawing calls.
#include "physics/physics_debug_render.h"

#include "platform/graphics.h"

namespace {

// Box2D's translucent fill, as its own viewers draw solid shapes.
constexpr float FILL_ALPHA = 0.5f;
// Radius in pixels of the dots that mark polygon corners, segment ends and origins.
constexpr float MARK_RADIUS_PX = 2.0f;

int toByte(float unit) { return static_cast<int>(unit * 255.0f + 0.5f); }

void useColor(const b2Color& color, float alpha) {
  platform::setColor(toByte(color.r), toByte(color.g), toByte(color.b), toByte(alpha));
}

}  // namespace

void PhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 vertexCount,
                                     const b2Color& color) {
  platform::pushStyle();
  platform::enableAlphaBlending();
  useColor(color, color.a);
  for (int32 i = 0; i < vertexCount; ++i) {
    platform::circle(vertices[i].x * scale, vertices[i].y * scale, MARK_RADIUS_PX);
  }
  platform::popStyle();
}

void PhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount,
                                          const b2Color& color) {
  DrawPolygon(vertices, vertexCount, color);
}

void PhysicsDebugRender::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  platform::pushStyle();
  platform::enableAlphaBlending();
  useColor(color, FILL_ALPHA * color.a);
  platform::circle(center.x * scale, center.y * scale, radius * scale);
  platform::popStyle();
}

void PhysicsDebugRender::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                         const b2Color& color) {
  DrawCircle(center, radius, color);
  // A dot on the rim shows the body's turn.
  const b2Vec2 rim = center + radius * axis;
  DrawPoint(rim, 2 * MARK_RADIUS_PX, color);
}

void PhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  const b2Vec2 ends[2] = {p1, p2};
  DrawPolygon(ends, 2, color);
}

void PhysicsDebugRender::DrawTransform(const b2Transform& xf) {
  DrawPoint(xf.p, 2 * MARK_RADIUS_PX, b2Color(1, 1, 1));
}

void PhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
  platform::pushStyle();
  platform::enableAlphaBlending();
  useColor(color, color.a);
  platform::circle(p.x * scale, p.y * scale, size / 2);
  platform::popStyle();
}
