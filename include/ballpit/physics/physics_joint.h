// Joints between shapes: a value object over one b2Joint, and each world's record of which of
// its joints are still alive.
#pragma once

#include <memory>
#include <unordered_map>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"

struct PhysicsJointLink;

/// One world's record of the joints made through this layer (PhysicsJoint, PhysicsDrag), and
/// the ground they can hang on. PhysicsWorld owns one and attaches it to every world it makes,
/// which is what lets a joint know that it has gone:
/// - Box2D calls `SayGoodbye` when a joint goes because a body it joins is destroyed
///   (PhysicsShape::destroy, b2World::DestroyBody); every copy of that joint then reads as gone;
/// - `detach`, called by PhysicsWorld just before it frees its world (on destruction or a
///   second `init`), does the same for every joint still in the world.
/// A world freed any other way (say, by resetting PhysicsWorld::world) leaves its joints'
/// copies pointing at freed memory. Not copyable. Main thread only.
class PhysicsJointTracker : public b2DestructionListener {
 public:
  PhysicsJointTracker() = default;
  /// Detaches, if its owner has not.
  ~PhysicsJointTracker() override;
  PhysicsJointTracker(const PhysicsJointTracker&) = delete;
  PhysicsJointTracker& operator=(const PhysicsJointTracker&) = delete;

  /// Detaches from any earlier world, then follows `world` as its destruction listener.
  void attach(b2World* world);
  /// Lets go of the world when it is about to be freed: every joint followed reads as gone on
  /// every copy, and the ground is forgotten (it goes with the world). Touches nothing of the
  /// world, which stays pointed at this tracker as its listener until it is freed. Does
  /// nothing when not attached.
  void detach();
  /// The tracker attached to `world`, or null (for a world that no PhysicsWorld made, or null).
  static PhysicsJointTracker* of(const b2World* world);
  /// The ground of the attached world: a static body at the origin without fixtures, made on
  /// the first call and kept until `detach`, so that anchors given in window pixels are points
  /// on it. It collides with nothing. Null when not attached, or when the world is inside a
  /// step and has no ground yet. It belongs to the world: destroying it ends the joints on it,
  /// and the tracker would keep handing out the freed body, so it must not be destroyed.
  b2Body* ground();

  /// Box2D's call when `joint` goes with a body it joins: its copies read as gone from then
  /// on. Joints made directly through Box2D are not followed and pass unnoticed.
  void SayGoodbye(b2Joint* joint) override;
  /// Fixtures need nothing.
  void SayGoodbye(b2Fixture* fixture) override;

 private:
  friend class PhysicsJoint;

  /// Makes the joint in the attached world and follows it; null (and nothing made) when
  /// Box2D refuses.
  std::shared_ptr<PhysicsJointLink> create(const b2JointDef& def);
  /// Destroys a followed joint now; its copies read as gone.
  void destroy(PhysicsJointLink& link);

  b2World* world_ = nullptr;
  b2Body* ground_ = nullptr;
  /// Every joint followed, with the link its copies share.
  std::unordered_map<b2Joint*, std::shared_ptr<PhysicsJointLink>> links_;
  /// The next attached tracker: Box2D gives no way from a b2World back to its listener.
  PhysicsJointTracker* nextAttached_ = nullptr;
};

/// A joint between two shapes' bodies, or between a shape and the world's ground
/// (PhysicsWorld::ground). A value object over one b2Joint: copies refer to the same joint, and
/// destroying a copy leaves the joint in the world. The joint belongs to its b2World and ends
/// through `destroy`, with either of its bodies, or with the world; from then on `isJoint` is
/// false on every copy and the other calls log "- joint is not defined -" at Error and do
/// nothing. That needs a world made by PhysicsWorld: set-up in any other world logs and makes
/// nothing. The jointed bodies do not collide with each other (Box2D's default). Main thread
/// only, never inside a world step.
class PhysicsJoint {
 public:
  /// Joins a's body at anchorAPx to b's body at anchorBPx, both points in window pixels, at
  /// their distance at set-up. With `frequencyHz` 0 the distance is rigid (a rod; the damping
  /// ratio is unused); above 0 it is a spring of that frequency (Hz) and damping ratio (0 for
  /// none, 1 for critical) on the bodies' masses, free to stretch and shrink. Either shape may
  /// be static or the ground.
  ///
  /// Makes nothing, keeping any joint this object had, when: the world is null (logs
  /// "PhysicsJoint :: setupDistance : - must have a valid world -" at Notice); a shape has no
  /// body ("- body is not defined -"), the world was not made by PhysicsWorld ("- world is not
  /// a PhysicsWorld's -"), a body is in another world ("- shapes are in another world -") or
  /// both shapes are one body ("- shapes are the same body -"), all at Error; or the world is
  /// inside a step ("- world is locked -", Notice). A second set-up makes a second joint and
  /// leaves the first to its other copies.
  void setupDistance(b2World* world, const PhysicsShape& a, const PhysicsShape& b,
                     platform::Vec2f anchorAPx, platform::Vec2f anchorBPx, float frequencyHz = 0,
                     float dampingRatio = 0);
  /// Pins a's and b's bodies together at anchorPx, in window pixels: they keep that point in
  /// common and turn freely about it. Fails as `setupDistance` does, naming "setupRevolute".
  void setupRevolute(b2World* world, const PhysicsShape& a, const PhysicsShape& b,
                     platform::Vec2f anchorPx);

  /// Whether the joint is still in its world. False before set-up and after the joint has gone
  /// (`destroy` on any copy, one of its bodies destroyed, the world freed). Logs nothing.
  bool isJoint() const;
  /// A distance joint's length in pixels: the rod's, or the spring's length at rest. Logs at
  /// Error and yields 0 for a joint that has gone or is of another kind ("- not a distance
  /// joint -").
  float getLength() const;
  /// Sets a distance joint's length (the rod's, or the spring's at rest) to lengthPx pixels and
  /// wakes its bodies. Box2D raises lengths below its linear slop, 0.005 m (0.15 px), to it.
  /// Logs as `getLength` does and changes nothing otherwise.
  void setLength(float lengthPx);
  /// Where the joint holds a's body (`getAnchorA`) and b's body (`getAnchorB`) now, in window
  /// pixels; the two meet for a pin that holds. (0, 0) and an Error for a joint that has gone.
  platform::Vec2f getAnchorA() const;
  platform::Vec2f getAnchorB() const;
  /// Removes the joint from its world; every copy then reads as gone. Logs at Error for a
  /// joint that has gone, and keeps the joint ("- world is locked -", Notice) inside a step.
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
