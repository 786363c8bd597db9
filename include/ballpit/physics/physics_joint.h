// Joints between shapes: a value object over one b2Joint.
#pragma once

#include <memory>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_joint_tracker.h"
#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

struct PhysicsJointLink;
class PhysicsWorld;

/// A joint between two shapes' bodies, or between a shape and the world's ground
/// (PhysicsWorld::ground). A value object over one b2Joint: copies refer to the same joint, and
/// destroying a copy leaves the joint in the world. The joint belongs to its b2World and ends
/// through `destroy`, with either of its bodies, or with the world; from then on `isJoint` is
/// false on every copy and the other calls log "- joint is not defined -" at Error and do
/// nothing. The jointed bodies do not collide with each other (Box2D's default). Main thread
/// only. Inside a world step (a contact event) set-up is refused and `destroy` is deferred to
/// the step's end.
class PhysicsJoint {
 public:
  /// Joins a's body at anchorAPx to b's body at anchorBPx, both points in window pixels, at
  /// their distance at set-up. With `frequencyHz` 0 the distance is rigid (a rod; the damping
  /// ratio is unused); above 0 it is a spring of that frequency (Hz) and damping ratio (0 for
  /// none, 1 for critical) on the bodies' masses, free to stretch and shrink. Either shape may
  /// be static or the ground.
  ///
  /// Makes nothing, keeping any joint this object had, when: the world is before its `init`
  /// (logs "PhysicsJoint :: setupDistance : - must have a valid world -" at Notice); the world
  /// is inside a step ("- world is stepping -") or inside a body's destruction ("- world is
  /// destroying a body -"), a shape has no body ("- body is not defined -"), a body is in
  /// another world ("- shapes are in another world -"), both shapes are one body ("- shapes are the
  /// same body -"), an anchor is not a workable point, or the frequency or damping ratio is out of
  /// range (physics_limits.h), all at Error. A second set-up makes a second joint and leaves the
  /// first to its other copies.
  void setupDistance(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                     platform::Vec2f anchorAPx, platform::Vec2f anchorBPx, float frequencyHz = 0,
                     float dampingRatio = 0);
  /// Pins a's and b's bodies together at anchorPx, in window pixels: they keep that point in
  /// common and turn freely about it. Fails as `setupDistance` does, naming "setupRevolute".
  void setupRevolute(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                     platform::Vec2f anchorPx);

  /// Whether the joint is still in its world. False before set-up and after the joint has gone
  /// (`destroy` on any copy, one of its bodies destroyed, the world freed). Logs nothing.
  bool isJoint() const;
  /// A distance joint's length in pixels: the rod's, or the spring's length at rest. Logs at
  /// Error and yields 0 for a joint that has gone or is of another kind ("- not a distance
  /// joint -").
  float getLength() const;
  /// Sets a distance joint's length (the rod's, or the spring's at rest) to lengthPx pixels and
  /// wakes its bodies. Box2D raises lengths below its linear slop, 0.005 m (0.15 px), to it; a
  /// length that is not finite or above LARGEST_SIZE_M is refused at Error. Logs as `getLength`
  /// does and changes nothing otherwise.
  void setLength(float lengthPx);
  /// Where the joint holds a's body (`getAnchorA`) and b's body (`getAnchorB`) now, in window
  /// pixels; the two meet for a pin that holds. (0, 0) and an Error for a joint that has gone.
  platform::Vec2f getAnchorA() const;
  platform::Vec2f getAnchorB() const;
  /// Removes the joint from its world; every copy then reads as gone. Logs at Error for a
  /// joint that has gone. Inside a step, or a body's destruction, the joint goes when that
  /// ends; every copy reads as gone at once.
  void destroy();
  /// A one-pixel line between the two anchors in `color` (platform::line); a pin that holds
  /// has its anchors together and so shows nothing. The caller's colour and blending are kept.
  /// Logs at Error and draws nothing for a joint that has gone.
  void draw() const;
  /// The Box2D joint, for what this class does not offer; not owned, null once it has gone.
  b2Joint* getJoint() const;

  /// The colour `draw` paints in; its alpha blends.
  platform::Color color;

 private:
  friend class PhysicsDrag;

  /// Makes the joint of `def` through `tracker` (in its world) and refers to it from now on;
  /// on failure keeps what it had.
  void make(PhysicsJointTracker& tracker, const b2JointDef& def);

  /// Shared by every copy; null before the first set-up.
  std::shared_ptr<PhysicsJointLink> link_;
};
