// Joints in pixels over Box2D's joints.
#include "ballpit/physics/physics_joint.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "joint_access.h"
#include "links.h"
#include "refusal.h"
#include "value_checks.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

void logJointProblem(LogLevel level, std::string_view operation, std::string_view problem) {
  logRefusal({"PhysicsJoint", operation}, problem, level);
}

b2Joint* liveJoint(const PhysicsJointLink* link, std::string_view operation) {
  if (link != nullptr && link->joint != nullptr) return link->joint;
  logJointProblem(LogLevel::Error, operation, "joint is not defined");
  return nullptr;
}

namespace {

/// The distance joint behind `link`, or null after logging why there is none.
b2DistanceJoint* liveDistanceJoint(const PhysicsJointLink* link, std::string_view operation) {
  b2Joint* joint = liveJoint(link, operation);
  if (joint == nullptr) return nullptr;
  if (joint->GetType() != e_distanceJoint) {
    logJointProblem(LogLevel::Error, operation, "not a distance joint");
    return nullptr;
  }
  return static_cast<b2DistanceJoint*>(joint);
}

/// Whether a's and b's bodies can be joined in `physics` now, after logging why not.
bool canJoin(PhysicsWorld& physics, const PhysicsShape& a, const PhysicsShape& b,
             std::string_view operation) {
  const Caller caller{"PhysicsJoint", operation};
  b2World* world = initialisedWorld(caller, physics);
  if (world == nullptr) return false;
  // First, as the reason a shape may have no body yet (the ground, inside a step).
  if (!isWorldOpen(caller, *world, &physics.joints)) return false;
  b2Body* bodyA = a.getBody();
  b2Body* bodyB = b.getBody();
  if (bodyA == nullptr || bodyB == nullptr) {
    logJointProblem(LogLevel::Error, operation, "body is not defined");
    return false;
  }
  if (bodyA->GetWorld() != world || bodyB->GetWorld() != world) {
    logJointProblem(LogLevel::Error, operation, "shapes are in another world");
    return false;
  }
  // Box2D would list the joint twice on the one body, and free it twice with the body.
  if (bodyA == bodyB) {
    logJointProblem(LogLevel::Error, operation, "shapes are the same body");
    return false;
  }
  return true;
}

/// `axis`, finite and not 0, at length 1: normalised as Box2D would, but brought near 1 first
/// where its square leaves the float range (Box2D makes a huge axis (0, 0), a tiny one stays).
b2Vec2 unitAxis(b2Vec2 axis) {
  b2Vec2 unit = axis;
  const float length = unit.Normalize();
  if (std::isfinite(length) && length >= b2_epsilon) return unit;
  const float largest = std::max(std::abs(axis.x), std::abs(axis.y));
  unit.Set(axis.x / largest, axis.y / largest);
  unit.Normalize();
  return unit;
}

}  // namespace

void PhysicsJoint::setupDistance(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                                 Vec2f anchorAPx, Vec2f anchorBPx, float frequencyHz,
                                 float dampingRatio) {
  const Caller caller{"PhysicsJoint", "setupDistance"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchorA = pixelsToMetres(anchorAPx);
  const b2Vec2 anchorB = pixelsToMetres(anchorBPx);
  if (!isWorkablePoint(caller, anchorA, "anchor") || !isWorkablePoint(caller, anchorB, "anchor") ||
      !isWorkableSpring(caller, frequencyHz, dampingRatio)) {
    return;
  }
  b2DistanceJointDef def;
  // Sets the length to the anchors' distance, and both limits to it: a rod.
  def.Initialize(a.getBody(), b.getBody(), anchorA, anchorB);
  if (frequencyHz > 0) {
    // Limits apart let the spring act between them: Box2D's least, and a greatest no two
    // points of the world reach.
    const b2DistanceJointDef unlimited;
    def.minLength = unlimited.minLength;
    def.maxLength = SPRING_MAX_LENGTH_M;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
  }
  make(world.joints, def, JointKind::Distance);
}

void PhysicsJoint::setupRevolute(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                                 Vec2f anchorPx) {
  const Caller caller{"PhysicsJoint", "setupRevolute"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchor = pixelsToMetres(anchorPx);
  if (!isWorkablePoint(caller, anchor, "anchor")) return;
  b2RevoluteJointDef def;
  def.Initialize(a.getBody(), b.getBody(), anchor);
  make(world.joints, def, JointKind::Revolute);
}

void PhysicsJoint::setupPrismatic(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                                  Vec2f anchorPx, Vec2f axis) {
  const Caller caller{"PhysicsJoint", "setupPrismatic"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchor = pixelsToMetres(anchorPx);
  if (!isWorkablePoint(caller, anchor, "anchor") || !isWorkableAxis(caller, {axis.x, axis.y})) {
    return;
  }
  b2PrismaticJointDef def;
  def.Initialize(a.getBody(), b.getBody(), anchor, unitAxis({axis.x, axis.y}));
  make(world.joints, def, JointKind::Prismatic);
}

void PhysicsJoint::setupWheel(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                              Vec2f anchorPx, Vec2f axis, float frequencyHz, float dampingRatio) {
  const Caller caller{"PhysicsJoint", "setupWheel"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchor = pixelsToMetres(anchorPx);
  if (!isWorkablePoint(caller, anchor, "anchor") || !isWorkableAxis(caller, {axis.x, axis.y}) ||
      !isWorkableSpring(caller, frequencyHz, dampingRatio)) {
    return;
  }
  b2WheelJointDef def;
  // Box2D's wheel does not normalise its axis.
  def.Initialize(a.getBody(), b.getBody(), anchor, unitAxis({axis.x, axis.y}));
  if (frequencyHz > 0) {
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
    if (!isWorkableStiffness(caller, def.stiffness, def.damping)) return;
  }
  if (!make(world.joints, def, JointKind::Wheel)) return;
  link_->angleAtSetupRad = def.bodyB->GetAngle() - def.bodyA->GetAngle();
}

void PhysicsJoint::setupWeld(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                             Vec2f anchorPx, float frequencyHz, float dampingRatio) {
  const Caller caller{"PhysicsJoint", "setupWeld"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchor = pixelsToMetres(anchorPx);
  if (!isWorkablePoint(caller, anchor, "anchor") ||
      !isWorkableSpring(caller, frequencyHz, dampingRatio)) {
    return;
  }
  b2WeldJointDef def;
  def.Initialize(a.getBody(), b.getBody(), anchor);
  if (frequencyHz > 0) {
    // Box2D multiplies the bodies' inertias, which for vast heavy bodies overflows.
    b2AngularStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
    if (!isWorkableStiffness(caller, def.stiffness, def.damping)) return;
  }
  make(world.joints, def, JointKind::Weld);
}

void PhysicsJoint::setupRope(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                             Vec2f anchorAPx, Vec2f anchorBPx, float maxLengthPx) {
  const Caller caller{"PhysicsJoint", "setupRope"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 anchorA = pixelsToMetres(anchorAPx);
  const b2Vec2 anchorB = pixelsToMetres(anchorBPx);
  const float maxLength = pixelsToMetres(maxLengthPx);
  if (!isWorkablePoint(caller, anchorA, "anchor") || !isWorkablePoint(caller, anchorB, "anchor") ||
      !isWorkableLength(caller, maxLength)) {
    return;
  }
  b2DistanceJointDef def;
  def.Initialize(a.getBody(), b.getBody(), anchorA, anchorB);
  // Free below the greatest length (Box2D raises the least to its slop), without a spring.
  def.minLength = 0;
  def.maxLength = maxLength;
  def.length = maxLength;
  make(world.joints, def, JointKind::Rope);
}

void PhysicsJoint::setupPulley(PhysicsWorld& world, const PhysicsShape& a, const PhysicsShape& b,
                               Vec2f groundAPx, Vec2f groundBPx, Vec2f anchorAPx, Vec2f anchorBPx,
                               float ratio) {
  const Caller caller{"PhysicsJoint", "setupPulley"};
  if (!canJoin(world, a, b, caller.operation)) return;
  const b2Vec2 groundA = pixelsToMetres(groundAPx);
  const b2Vec2 groundB = pixelsToMetres(groundBPx);
  const b2Vec2 anchorA = pixelsToMetres(anchorAPx);
  const b2Vec2 anchorB = pixelsToMetres(anchorBPx);
  for (const b2Vec2 point : {groundA, groundB}) {
    if (!isWorkablePoint(caller, point, "pulley")) return;
  }
  for (const b2Vec2 point : {anchorA, anchorB}) {
    if (!isWorkablePoint(caller, point, "anchor")) return;
  }
  if (!isWorkableRatio(caller, ratio) || !isApart(caller, anchorA, groundA, "anchor and pulley") ||
      !isApart(caller, anchorB, groundB, "anchor and pulley")) {
    return;
  }
  b2PulleyJointDef def;
  def.Initialize(a.getBody(), b.getBody(), groundA, groundB, anchorA, anchorB, ratio);
  // Box2D's pulley alone lets its bodies collide; the layer's joints keep them apart.
  def.collideConnected = false;
  make(world.joints, def, JointKind::Pulley);
}

bool PhysicsJoint::make(PhysicsJointTracker& tracker, const b2JointDef& def, JointKind kind) {
  auto link = tracker.create(def, kind);
  if (link == nullptr) return false;
  link_ = std::move(link);
  return true;
}

bool PhysicsJoint::isJoint() const { return link_ != nullptr && link_->joint != nullptr; }

float PhysicsJoint::getLength() const {
  const b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "getLength");
  if (joint == nullptr) return 0;
  if (link_->kind == JointKind::Rope) return metresToPixels(joint->GetMaxLength());
  return metresToPixels(joint->GetLength());
}

void PhysicsJoint::setLength(float lengthPx) {
  b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "setLength");
  if (joint == nullptr) return;
  const float length = pixelsToMetres(lengthPx);
  if (!isWorkableLength({"PhysicsJoint", "setLength"}, length)) return;
  if (link_->kind == JointKind::Rope) {
    // Its least length stays Box2D's slop; the rest length, unused without a spring, follows.
    joint->SetMaxLength(length);
  } else if (joint->GetMinLength() == joint->GetMaxLength()) {
    // A rod holds at its limits, which are its length. Each limit is clamped against the
    // other, so the one on the side of the change moves first.
    if (length > joint->GetMaxLength()) {
      joint->SetMaxLength(length);
      joint->SetMinLength(length);
    } else {
      joint->SetMinLength(length);
      joint->SetMaxLength(length);
    }
  }
  joint->SetLength(length);
  wakeJointedBodies(joint);
}

Vec2f PhysicsJoint::getAnchorA() const {
  const b2Joint* joint = liveJoint(link_.get(), "getAnchorA");
  return joint == nullptr ? Vec2f{} : metresToPixels(joint->GetAnchorA());
}

Vec2f PhysicsJoint::getAnchorB() const {
  const b2Joint* joint = liveJoint(link_.get(), "getAnchorB");
  return joint == nullptr ? Vec2f{} : metresToPixels(joint->GetAnchorB());
}

void PhysicsJoint::destroy() {
  if (liveJoint(link_.get(), "destroy") == nullptr) return;
  link_->tracker->destroy(*link_);
}

void PhysicsJoint::draw() const {
  const b2Joint* joint = liveJoint(link_.get(), "draw");
  if (joint == nullptr) return;
  platform::pushStyle();
  platform::enableAlphaBlending();
  platform::setColor(color);
  if (link_->kind == JointKind::Pulley) {
    const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
    const Vec2f pulleyA = metresToPixels(pulley->GetGroundAnchorA());
    const Vec2f pulleyB = metresToPixels(pulley->GetGroundAnchorB());
    platform::line(metresToPixels(joint->GetAnchorA()), pulleyA);
    platform::line(pulleyA, pulleyB);
    platform::line(pulleyB, metresToPixels(joint->GetAnchorB()));
  } else {
    platform::line(metresToPixels(joint->GetAnchorA()), metresToPixels(joint->GetAnchorB()));
  }
  platform::popStyle();
}

b2Joint* PhysicsJoint::getJoint() const { return link_ == nullptr ? nullptr : link_->joint; }
