// The base of every drawable physics shape: material settings, Box2D definitions and a
// pixel-based face on one Box2D body.
#pragma once

#include <span>

#include <box2d/box2d.h>

#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

/// A value object over one Box2D body. Copies refer to the same body; destroying a shape
/// object leaves its body in the world (unless `alive` is set). The body belongs to its
/// b2World and ends through `destroy` or with the world; after the world has gone the
/// shape must not be used on its body. Main thread only, never inside a world step.
///
/// To wake a body means: if it is asleep, wake it with a fresh sleep timer; an awake body
/// keeps its timer. Static bodies have no sleep state: they count as awake.
class PhysicsShape {
 public:
  /// Definitions with Box2D's defaults, but for the restitution threshold (restitution.h).
  PhysicsShape();
  /// Calls `destroy` only when `alive` is set.
  virtual ~PhysicsShape();
  PhysicsShape(const PhysicsShape&) = default;
  PhysicsShape& operator=(const PhysicsShape&) = default;

  /// A hook for subclasses; does nothing here.
  virtual void create();
  /// Restitution for the next fixture made by `setup`.
  virtual void setBounce(float bounce);
  /// Density (kg/m²) for the next fixture made by `setup`.
  virtual void setDensity(float density);
  /// Friction for the next fixture made by `setup`.
  virtual void setFriction(float friction);
  /// Sets density, bounce and friction for the next `setup`.
  virtual void setPhysics(float density, float bounce, float friction);
  /// Applies the filter to every fixture of the body (the stored `fixtureDef` filter is
  /// not changed). Without a body it does nothing and logs nothing.
  virtual void setFilterData(b2Filter filter);
  /// Switches the body's response to the world's gravity (gravity scale 1 or 0), waking it
  /// if asleep, and remembers the choice for bodies made later. Works without a body too.
  virtual void enableGravity(bool enabled);
  /// Fixed rotation for bodies made later.
  virtual void setFixedRotation(bool fixed);
  /// Angular damping for bodies made later.
  virtual void setRotationFriction(float damping);
  /// Moves the body's origin to (x, y) pixels with angle 0, stops it (unless static) and
  /// wakes it. Without a body logs "- Body is NULL -" at Notice.
  virtual void setPosition(float x, float y);
  virtual void setPosition(platform::Vec2f positionPx);
  /// Sets the linear velocity in metres per second (no pixel conversion); wakes the body
  /// unless the velocity is zero. Does nothing on a static body or without a body.
  virtual void setVelocity(float x, float y);
  virtual void setVelocity(platform::Vec2f velocity);
  /// Scales the current linear velocity once by (f, f) / (fx, fy); wakes the body unless the
  /// result is zero. The body's damping coefficients are not touched.
  virtual void setDamping(float f);
  virtual void setDamping(float fx, float fy);
  /// Adds force × scale (newtons, no conversion) at the body's origin; wakes the body.
  /// Dynamic bodies only.
  virtual void addForce(platform::Vec2f force, float scale);
  /// Applies the impulse impulsePx / 30 at `pointM`, a world point in metres; wakes the
  /// body. Dynamic bodies only.
  virtual void addImpulseForce(platform::Vec2f impulsePx, platform::Vec2f pointM);
  /// When threshold (m²) > squared distance (m²) from `pointPx` to the body's origin, adds
  /// strength × (origin − point) at the centre of mass; wakes the body. Dynamic bodies only.
  virtual void addRepulsionForce(platform::Vec2f pointPx, float threshold, float strength);
  /// Removes the body from its world (Box2D frees it and its fixtures); `body` becomes
  /// null and `dead` true. Without a body logs "- body is not defined -" at Error and
  /// "- must have a valid world -" at Notice.
  virtual void destroy();
  /// Does nothing here.
  virtual void update();
  /// Does nothing here; subclasses paint themselves.
  virtual void draw();

  /// The body's origin in pixels; (0, 0) without a body.
  platform::Vec2f getPosition() const;
  /// The body's angle in degrees, not reduced to one turn; 0 without a body.
  float getRotation() const;
  /// True with a body; otherwise logs "- body is not defined -" at Error.
  bool isBody() const;
  /// True when the body is asleep; without a body logs "- body is not defined -" at Error
  /// twice and yields false.
  bool isSleeping() const;

  /// Filled by a subclass's `setup` and handed to b2Body::CreateFixture; its shape is null
  /// outside `setup`.
  b2FixtureDef fixtureDef;
  /// Filled by a subclass's `setup` and handed to b2World::CreateBody.
  b2BodyDef bodyDef;
  /// The body made by `setup`; not owned.
  b2Body* body = nullptr;
  /// Set once `destroy` has removed the body.
  bool dead = false;
  /// When set, the destructor removes the body.
  bool alive = false;
  /// Material for the next fixture: density (kg/m²), restitution, friction.
  float density = 0;
  float bounce = 0;
  float friction = 0;

 protected:
  /// Wakes the body if it is asleep; the timer of an awake body is kept.
  void wakeBody();
  /// Makes `body` at `positionM` (metres) with one fixture of `shape` from the material
  /// settings: dynamic, or static when `density` is exactly 0. Inside a world step Box2D makes
  /// no body and the shape keeps what it had. The world must not be null.
  void createBody(b2World* world, b2Vec2 positionM, const b2Shape& shape);
  /// Pushes the matrix and moves it to the body's origin and angle: what follows is drawn in
  /// the body's frame, in pixels, until the caller's popMatrix. Needs a body.
  void pushBodyTransform() const;
  /// Paints `cornersPx`, a convex polygon in the body's frame, at the body's position and
  /// angle in `color`, with a white overlay at alpha 100 while the body sleeps.
  void drawFilled(std::span<const platform::Vec2f> cornersPx, platform::Color color) const;
};
