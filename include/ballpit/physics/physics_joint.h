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
enum class JointKind;

/// A joint between two shapes' bodies, or between a shape and the world's ground
/// (PhysicsWorld::ground). A value object over one b2Joint: copies refer to the same joint, and
/// destroying a copy leaves the joint in the world. The joint belongs to its b2World and ends
/// through `destroy`, with either of its bodies, or with the world; from then on `isJoint` is
/// false on every copy and the other calls log "- joint is not defined -" at Error and do
/// nothing. The jointed bodies do not collide with each other (Box2D's default for every joint
/// but its pulley, which the layer sets so too). Main thread only. Inside a world step (a
/// contact event) set-up is refused and `destroy` is deferred to the step's end.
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

  /// Joins a's and b's bodies so that b slides along `axis` (a direction in window pixels, of
  /// any length but 0, fixed in a's body) through anchorPx, and neither turns against the other:
  /// a slider. Its translation is 0 at set-up. Fails as `setupDistance` does, naming
  /// "setupPrismatic", and refuses a zero or non-finite axis ("- axis must be finite and not 0 -").
  void setupPrismatic(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                      platform::Vec2f anchorPx, platform::Vec2f axis);
  /// A wheel on a suspension: b (the wheel) turns freely about anchorPx and slides along `axis`
  /// (fixed in a, the chassis) on a spring of `frequencyHz` and `dampingRatio`; with
  /// `frequencyHz` 0 there is no spring and it slides freely (Box2D's wheel has no rigid axis:
  /// limits hold it, and a wheel that must not slide is a revolute joint). Fails as
  /// `setupPrismatic` does, naming "setupWheel", and refuses a spring too stiff for the bodies
  /// ("- spring is too stiff for these bodies -").
  void setupWheel(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                  platform::Vec2f anchorPx, platform::Vec2f axis, float frequencyHz = 4,
                  float dampingRatio = 0.7f);
  /// Glues a's and b's bodies together at anchorPx, in their poses at set-up. With
  /// `frequencyHz` 0 it is rigid; above 0 the angle between them is a spring of that frequency
  /// and damping ratio on the bodies' rotational inertias. Fails as `setupDistance` does,
  /// naming "setupWeld"; a spring whose stiffness would overflow (two vast, heavy bodies) is
  /// refused with "- spring is too stiff for these bodies -".
  void setupWeld(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                 platform::Vec2f anchorPx, float frequencyHz = 0, float dampingRatio = 0);
  /// A rope from anchorAPx on a's body to anchorBPx on b's: the anchors stay at most
  /// maxLengthPx apart (to within Box2D's linear slop), and come closer freely; anchors farther
  /// apart at set-up are pulled together. A rope no longer than the slop, 0.15 px, is held at
  /// it as a rod. Fails as `setupDistance` does, naming "setupRope", and refuses a length as
  /// `setLength` does.
  void setupRope(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                 platform::Vec2f anchorAPx, platform::Vec2f anchorBPx, float maxLengthPx);
  /// A rope over two pulleys fixed in the world at groundAPx and groundBPx: a hangs from
  /// anchorAPx, b from anchorBPx, and lengthA + ratio × lengthB stays as at set-up (a ratio of 1
  /// is a plain pulley; 2 lets b move half as far). Fails as `setupDistance` does, naming
  /// "setupPulley" (a pulley that is not a workable point: "- pulley must be finite and ... -");
  /// refuses a ratio outside 0.01 to 100 ("- ratio must be from 0.01 to 100 -") and an anchor
  /// within SMALLEST_SIZE_M of its pulley ("- anchor and pulley must be at least 0.15 px
  /// apart -").
  void setupPulley(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                   platform::Vec2f groundAPx, platform::Vec2f groundBPx, platform::Vec2f anchorAPx,
                   platform::Vec2f anchorBPx, float ratio = 1);

  /// Limits on a revolute joint (angles of b against a in degrees, clockwise on the screen, 0
  /// at set-up), a prismatic one or a wheel (translations along the axis in pixels, 0 at
  /// set-up). Sets and switches them on; refuses lower > upper ("- lower limit must not be
  /// above the upper limit -"), a non-finite value ("- lower limit must be finite -"), a
  /// translation beyond LARGEST_SIZE_M ("- limits must be within 300000 px of 0 -": Box2D would
  /// pull the body there in one step), and any other kind of joint ("- joint has no limits -"),
  /// at Error. Wakes the bodies.
  void setLimits(float lower, float upper);
  /// Switches the limits on or off, keeping their values, and wakes the bodies. Logs as
  /// `setLimits` does.
  void enableLimits(bool enabled);
  /// Whether the limits are on; false, without a message, for a joint without limits.
  bool hasLimits() const;
  /// A motor on a revolute joint or a wheel (speed in degrees per second, clockwise on the
  /// screen; the strongest torque in N·m) or a prismatic joint (speed in pixels per second
  /// along the axis; the strongest force in N). Sets and switches it on, and wakes the bodies.
  /// Refuses another kind of joint ("- joint has no motor -"), a speed out of range
  /// (LARGEST_TURN_RAD_PER_S, LARGEST_SPEED_M_PER_S: "- motor speed must be finite and at
  /// most ... -") and a negative or non-finite strength ("- motor torque must be finite and
  /// not negative -", "- motor force ... -").
  void setMotor(float speed, float maxStrength);
  /// Switches the motor on or off, keeping its settings; wakes the bodies. Logs as `setMotor`
  /// does.
  void enableMotor(bool enabled);
  /// Retunes the motor's speed (units as `setMotor`), keeping it on or off; wakes the bodies.
  void setMotorSpeed(float speed);
  /// Whether the motor is on; false, without a message, for a joint without a motor.
  bool isMotorEnabled() const;
  /// Retunes a wheel's, a weld's or a distance joint's spring: frequency in Hz and damping
  /// ratio, on the bodies' masses (a weld's: their rotational inertias) as they are now. The
  /// joint is then what its set-up with these values would have made: 0 makes a weld rigid, a
  /// distance joint a rod at its length (above 0 a rod becomes a spring of that rest length),
  /// and leaves a wheel no spring, free along its axis. Wakes the bodies. Refuses other kinds
  /// (a rope among them: "- joint has no spring -"), values out of range, and a spring too
  /// stiff for the bodies ("- spring is too stiff for these bodies -").
  void setSpring(float frequencyHz, float dampingRatio);
  /// A revolute joint's or wheel's angle of b against a, in degrees (0 at set-up, clockwise on
  /// the screen, not reduced to one turn). Logs "- joint has no angle -" at Error and yields 0
  /// for other kinds.
  float getAngle() const;
  /// A prismatic joint's or wheel's translation of b along the axis, in pixels (0 at set-up).
  /// Logs "- joint has no translation -" at Error and yields 0 for other kinds.
  float getTranslation() const;
  /// How fast the joint moves: degrees per second for a revolute joint or a wheel (its turn),
  /// pixels per second for a prismatic one. Logs "- joint has no speed -" at Error and yields 0
  /// for other kinds.
  float getSpeed() const;

  /// Whether the joint is still in its world. False before set-up and after the joint has gone
  /// (`destroy` on any copy, one of its bodies destroyed, the world freed). Logs nothing.
  bool isJoint() const;
  /// A distance joint's length in pixels: the rod's, the spring's length at rest, or a rope's
  /// greatest length. Logs at Error and yields 0 for a joint that has gone or is of another kind
  /// ("- not a distance joint -").
  float getLength() const;
  /// Sets a distance joint's length (the rod's, the spring's at rest, a rope's greatest) to
  /// lengthPx pixels and wakes its bodies. Box2D raises lengths below its linear slop, 0.005 m
  /// (0.15 px), to it; a length that is not finite or above LARGEST_SIZE_M is refused at Error.
  /// Logs as `getLength` does and changes nothing otherwise.
  void setLength(float lengthPx);
  /// Where the joint holds a's body (`getAnchorA`) and b's body (`getAnchorB`) now, in window
  /// pixels; the two meet for a pin that holds. (0, 0) and an Error for a joint that has gone.
  platform::Vec2f getAnchorA() const;
  platform::Vec2f getAnchorB() const;
  /// Removes the joint from its world; every copy then reads as gone. Logs at Error for a
  /// joint that has gone. Inside a step, or a body's destruction, the joint goes when that
  /// ends; every copy reads as gone at once.
  void destroy();
  /// One-pixel lines in `color` (platform::line): between the two anchors, and for a pulley
  /// from each anchor up to its pulley and between the pulleys. A pin or a weld that holds has
  /// its anchors together and so shows nothing. The caller's colour and blending are kept.
  /// Logs at Error and draws nothing for a joint that has gone.
  void draw() const;
  /// The Box2D joint, for what this class does not offer; not owned, null once it has gone.
  b2Joint* getJoint() const;

  /// The colour `draw` paints in; its alpha blends.
  platform::Color color;

 private:
  friend class PhysicsDrag;

  /// Makes the joint of `def`, a joint of `kind`, through `tracker` (in its world) and refers
  /// to it from now on; on failure keeps what it had. Returns whether it made it.
  bool make(PhysicsJointTracker& tracker, const b2JointDef& def, JointKind kind);

  /// Shared by every copy; null before the first set-up.
  std::shared_ptr<PhysicsJointLink> link_;
};
