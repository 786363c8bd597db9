// Joints in pixels over Box2D's joints.
#include "ballpit/physics/physics_joint.h"

#include <initializer_list>
#include <string_view>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "links.h"
#include "refusal.h"
#include "value_checks.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

namespace {

constexpr std::string_view NO_JOINT = "joint is not defined";

void logProblem(LogLevel level, std::string_view operation, std::string_view problem) {
  logRefusal({"PhysicsJoint", operation}, problem, level);
}

/// The joint behind `link`, or null after logging that it has gone.
b2Joint* liveJoint(const PhysicsJointLink* link, std::string_view operation) {
  if (link != nullptr && link->joint != nullptr) return link->joint;
  logProblem(LogLevel::Error, operation, NO_JOINT);
  return nullptr;
}

/// The distance joint behind `link`, or null after logging why there is none.
b2DistanceJoint* liveDistanceJoint(const PhysicsJointLink* link, std::string_view operation) {
  b2Joint* joint = liveJoint(link, operation);
  if (joint == nullptr) return nullptr;
  if (joint->GetType() != e_distanceJoint) {
    logProblem(LogLevel::Error, operation, "not a distance joint");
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
    logProblem(LogLevel::Error, operation, "body is not defined");
    return false;
  }
  if (bodyA->GetWorld() != world || bodyB->GetWorld() != world) {
    logProblem(LogLevel::Error, operation, "shapes are in another world");
    return false;
  }
  // Box2D would list the joint twice on the one body, and free it twice with the body.
  if (bodyA == bodyB) {
    logProblem(LogLevel::Error, operation, "shapes are the same body");
    return false;
  }
  return true;
}

/// A spring's settings: a frequency and a damping ratio within their ranges.
bool isWorkableSpring(const Caller& caller, float frequencyHz, float dampingRatio) {
  return isWorkableCoefficient(caller, frequencyHz, "frequency", LARGEST_FREQUENCY_HZ) &&
         isWorkableCoefficient(caller, dampingRatio, "damping ratio", LARGEST_COEFFICIENT);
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
    // Limits apart let the spring act between them; Box2D's defaults leave it free.
    const b2DistanceJointDef unlimited;
    def.minLength = unlimited.minLength;
    def.maxLength = unlimited.maxLength;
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

void PhysicsJoint::make(PhysicsJointTracker& tracker, const b2JointDef& def, JointKind kind) {
  if (auto link = tracker.create(def, kind)) link_ = std::move(link);
}

bool PhysicsJoint::isJoint() const { return link_ != nullptr && link_->joint != nullptr; }

float PhysicsJoint::getLength() const {
  const b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "getLength");
  if (joint == nullptr) return 0;
  return metresToPixels(joint->GetLength());
}

void PhysicsJoint::setLength(float lengthPx) {
  b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "setLength");
  if (joint == nullptr) return;
  const float length = pixelsToMetres(lengthPx);
  if (!isWorkableLength({"PhysicsJoint", "setLength"}, length)) return;
  if (joint->GetMinLength() == joint->GetMaxLength()) {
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
  for (b2Body* body : {joint->GetBodyA(), joint->GetBodyB()}) wakeIfAsleep(body);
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
  platform::line(metresToPixels(joint->GetAnchorA()), metresToPixels(joint->GetAnchorB()));
  platform::popStyle();
}

b2Joint* PhysicsJoint::getJoint() const { return link_ == nullptr ? nullptr : link_->joint; }
