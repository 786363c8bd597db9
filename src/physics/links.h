// What the copies of a shape, and the copies of a joint, share with each other and with their
// world's tracker.
#pragma once

#include <vector>

#include <box2d/box2d.h>

class PhysicsJointTracker;
class PhysicsShape;

/// Shared by every copy of a shape. While `body` is set the body is in its world; the tracker
/// of that world clears it when the body or the world goes. A world that no PhysicsWorld made
/// has no tracker: there only `destroy` clears it.
struct PhysicsBodyLink {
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
};

/// Shared by every copy of a PhysicsJoint. While `joint` is set the joint is alive and
/// `tracker` is attached to its world; the tracker clears `joint` when the joint goes.
struct PhysicsJointLink {
  b2Joint* joint = nullptr;
  PhysicsJointTracker* tracker = nullptr;
};
