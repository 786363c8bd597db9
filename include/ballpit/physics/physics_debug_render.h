// Routes Box2D's debug drawing into the platform's drawing calls, scaled to pixels.
#pragma once

#include <box2d/box2d.h>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/geometry.h"

/// A b2Draw that paints what Box2D asks for on the current canvas (nothing without one):
/// solid shapes filled at half alpha under a one-pixel outline, segments and outlines as
/// one-pixel lines, transforms as a red x and a green y axis, points as discs. The caller's
/// colour and blending are left as they were.
class PhysicsDebugRender : public b2Draw {
 public:
  /// Pixels per metre applied to every coordinate and radius.
  float scale = PIXELS_PER_METRE;

  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                       const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  /// `size` is in pixels, as Box2D gives it.
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

 private:
  platform::Vec2f toPixels(const b2Vec2& metres) const;
};
