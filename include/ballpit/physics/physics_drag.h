// Dragging bodies with the pointer: a mouse joint that pulls a grabbed point towards a target.
#pragma once

#include <box2d/box2d.h>

#include "ballpit/physics/physics_joint.h"
#include "ballpit/platform/geometry.h"

class PhysicsWorld;

/// Holds at most one dynamic body at a time by the point where it was grabbed, and pulls that
/// point towards a target that `moveTo` sets, as a spring of `frequencyHz` and `dampingRatio`
/// on the held body's own mass, with at most `maxAcceleration` times that mass: light and
/// heavy bodies follow alike. The pull hangs on the world's ground (PhysicsWorld::ground), so
/// the held body still collides with everything, walls included. The world tells it when the
/// held body or the world goes: nothing is held after that. It owns the joint it holds with, so it
/// is neither copyable nor movable, and lets go when destroyed. Main thread only; inside a world
/// step `grab` is refused and `release` lets go at the step's end.
class PhysicsDrag {
 public:
  PhysicsDrag() = default;
  /// Lets go (`release`).
  ~PhysicsDrag();
  PhysicsDrag(const PhysicsDrag&) = delete;
  PhysicsDrag& operator=(const PhysicsDrag&) = delete;

  /// Lets go of any body held, then holds the dynamic body under pointPx (window pixels), if
  /// there is one: the first found whose fixtures contain the point (sensors aside). Wakes it,
  /// sets the target to the point and returns true. Returns false, holding nothing, over
  /// empty space or static and kinematic bodies; in a world before its `init` (logs
  /// "PhysicsDrag :: grab : - must have a valid world -" at Notice), or a world inside a step
  /// ("- world is stepping -", Error). A point that is not workable, or settings out of range
  /// (physics_limits.h), are refused at Error before anything is let go.
  bool grab(PhysicsWorld& world, platform::Vec2f pointPx);
  /// Moves the target to pointPx (window pixels), waking the held body. Does nothing when
  /// nothing is held; a point that is not workable is refused at Error.
  void moveTo(platform::Vec2f pointPx);
  /// Lets go of the held body, which moves on freely. Does nothing when nothing is held.
  void release();
  /// Whether a body is held: false before `grab`, after `release`, and once the held body or
  /// its world has gone.
  bool isGrabbing() const;
  /// The body held, or null; not owned.
  b2Body* getBody() const;

  /// The pull's frequency in Hz and damping ratio (1 is critical), read and checked by `grab`.
  /// At 30 steps per second these bring a held body within 10 px of a target 200 px away in
  /// about a quarter of a second, without overshooting, and let it sag 0.3 px under gravity of
  /// 10 m/s².
  float frequencyHz = 5;
  float dampingRatio = 0.9f;
  /// The strongest pull, as an acceleration in m/s²: the joint's force is at most this times
  /// the held body's mass, from 0 to LARGEST_ACCELERATION_M_PER_S2. Read and checked by `grab`.
  float maxAcceleration = 500;

 private:
  PhysicsJoint joint_;
};
