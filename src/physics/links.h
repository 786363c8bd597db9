// What the copies of a shape, and the copies of a joint, share with each other and with their
// world's tracker.
#pragma once

#include <memory>
#include <vector>

#include <box2d/box2d.h>

class PhysicsJointTracker;
class PhysicsShape;
struct PhysicsShapeEvents;

/// Shared by every copy of a shape. While `body` is set the body is in its world; the tracker
/// of that world clears it when the body or the world goes. A world that no PhysicsWorld made
/// has no tracker: there only `destroy` clears it.
struct PhysicsBodyLink : std::enable_shared_from_this<PhysicsBodyLink> {
  PhysicsBodyLink(b2Body* linked, PhysicsJointTracker* following, bool ground = false)
      : body(linked), tracker(following), isGround(ground) {}
  /// The last copy has gone: the tracker stops following the body, which stays in its world.
  ~PhysicsBodyLink();
  PhysicsBodyLink(const PhysicsBodyLink&) = delete;
  PhysicsBodyLink& operator=(const PhysicsBodyLink&) = delete;

  b2Body* body;
  PhysicsJointTracker* tracker;
  /// The world's ground, which the layer does not destroy.
  const bool isGround;
  /// Every shape object that shares this link, so that the last of them with `alive` set
  /// can tell that it is the last.
  std::vector<const PhysicsShape*> copies;
  /// What the shape hears of its contacts; null until a copy asks for them.
  std::shared_ptr<PhysicsShapeEvents> events;
  /// The kind the shape's material chose (static or dynamic), which `setKinematic(false)`
  /// gives back.
  b2BodyType materialType = b2_staticBody;
  /// The body's origin and angle before the latest step of an interpolating world
  /// (PhysicsWorld::advance).
  b2Vec2 previousPosition;
  float previousAngle = 0;
  bool hasPrevious = false;
};

/// What a joint made through the layer is, beyond its Box2D type: a rope is a distance joint.
enum class JointKind { Distance, Rope, Revolute, Prismatic, Wheel, Weld, Pulley, Drag };

/// Shared by every copy of a PhysicsJoint. While `joint` is set the joint is alive and
/// `tracker` is attached to its world; the tracker clears `joint` when the joint goes.
struct PhysicsJointLink {
  b2Joint* joint = nullptr;
  PhysicsJointTracker* tracker = nullptr;
  JointKind kind = JointKind::Distance;
  /// A wheel's angle of b against a at set-up, in radians: Box2D's wheel reads the bodies'
  /// angles without a reference angle, and the layer reads 0 at set-up.
  float angleAtSetupRad = 0;
};
