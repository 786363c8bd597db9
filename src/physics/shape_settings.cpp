// The shape's settings that act on its body now and on the bodies made later: bounce threshold,
// sensing and filtering, body kind, damping, bullets; its turn and its pose for drawing.
#include <cmath>
#include <string>

#include "ballpit/physics/physics_joint_tracker.h"
#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_shape.h"
#include "ballpit/physics/pixels.h"
#include "links.h"
#include "value_checks.h"
#include "wake.h"

using platform::Vec2f;

namespace {

/// Calls `change` on every fixture of `body`, if there is one.
template <class Change>
void forEachFixture(b2Body* body, Change change) {
  if (body == nullptr) return;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) change(*f);
}

/// Changes the filter of every fixture of `body`, if there is one, and wakes it: Box2D looks
/// again at the contacts of a filter that changed only once one of their bodies is awake.
template <class Change>
void refilter(b2Body* body, Change change) {
  if (body == nullptr) return;
  forEachFixture(body, [&](b2Fixture& f) {
    b2Filter filter = f.GetFilterData();
    change(filter);
    f.SetFilterData(filter);
  });
  wakeIfAsleep(body);
}

}  // namespace

void PhysicsShape::setRestitutionThreshold(float metresPerSecond) {
  if (!isWorkableCoefficient({"PhysicsShape", "setRestitutionThreshold"}, metresPerSecond,
                             "restitution threshold", LARGEST_SPEED_M_PER_S)) {
    return;
  }
  fixtureDef.restitutionThreshold = metresPerSecond;
  forEachFixture(getBody(), [&](b2Fixture& f) { f.SetRestitutionThreshold(metresPerSecond); });
}

void PhysicsShape::setSensor(bool sensor) {
  b2Body* live = getBody();
  // Inside a step Box2D has already found its touches: a sensor's, which has no points, made
  // solid there would go to the contact solver.
  if (live != nullptr && !isWorldUnlocked({"PhysicsShape", "setSensor"}, *live->GetWorld())) {
    return;
  }
  fixtureDef.isSensor = sensor;
  forEachFixture(live, [&](b2Fixture& f) { f.SetSensor(sensor); });
}

void PhysicsShape::setCategories(std::uint16_t categoryBits) {
  fixtureDef.filter.categoryBits = categoryBits;
  refilter(getBody(), [&](b2Filter& filter) { filter.categoryBits = categoryBits; });
}

void PhysicsShape::setCollidesWith(std::uint16_t maskBits) {
  fixtureDef.filter.maskBits = maskBits;
  refilter(getBody(), [&](b2Filter& filter) { filter.maskBits = maskBits; });
}

void PhysicsShape::setGroup(std::int16_t group) {
  fixtureDef.filter.groupIndex = group;
  refilter(getBody(), [&](b2Filter& filter) { filter.groupIndex = group; });
}

void PhysicsShape::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  b2Body* live = getBody();
  if (live == nullptr || link_->isGround) return;
  const b2BodyType type = kinematic ? b2_kinematicBody : link_->materialType;
  if (live->GetType() == type) return;
  // Box2D drops the body's contacts, which it must not do while it steps, nor while it is
  // taking apart a destroyed body whose contact with this one it is ending.
  PhysicsJointTracker* tracker = link_->tracker;
  if (!isWorldOpen({"PhysicsShape", "setKinematic"}, *live->GetWorld(), tracker)) return;
  // Box2D wakes the body; the next step finds its contacts again. It raises their end events
  // as it drops them: there the world is busy, as inside a body's destruction, or a step or a
  // destruction from an event would pull the contacts from under it.
  if (tracker == nullptr) {
    live->SetType(type);
    return;
  }
  tracker->destroying_ = true;
  live->SetType(type);
  tracker->destroying_ = false;
  tracker->destroyDeferred();
}

void PhysicsShape::setLinearDamping(float damping) {
  if (!isWorkableCoefficient({"PhysicsShape", "setLinearDamping"}, damping, "damping",
                             LARGEST_COEFFICIENT)) {
    return;
  }
  bodyDef.linearDamping = damping;
  if (b2Body* live = getBody()) live->SetLinearDamping(damping);
}

void PhysicsShape::setAngularDamping(float damping) {
  if (!isWorkableCoefficient({"PhysicsShape", "setAngularDamping"}, damping, "damping",
                             LARGEST_COEFFICIENT)) {
    return;
  }
  bodyDef.angularDamping = damping;
  if (b2Body* live = getBody()) live->SetAngularDamping(damping);
}

void PhysicsShape::setBullet(bool bullet) {
  bodyDef.bullet = bullet;
  if (b2Body* live = getBody()) live->SetBullet(bullet);
}

void PhysicsShape::setAngularVelocity(float degreesPerSecond) {
  b2Body* live = getBody();
  if (live == nullptr || live->GetType() == b2_staticBody) return;
  const float turn = platform::degToRad(degreesPerSecond);
  // The limit is in radians; the message speaks in the degrees the call takes.
  if (!(std::abs(turn) <= LARGEST_TURN_RAD_PER_S)) {
    logRefusal({"PhysicsShape", "setAngularVelocity"},
               "angular velocity must be finite and at most " +
                   std::to_string(std::lround(platform::radToDeg(LARGEST_TURN_RAD_PER_S))) +
                   " degrees a second");
    return;
  }
  if (turn != 0) wakeBody();
  live->SetAngularVelocity(turn);
}

float PhysicsShape::getAngularVelocity() const {
  const b2Body* live = getBody();
  return live == nullptr ? 0 : platform::radToDeg(live->GetAngularVelocity());
}

Vec2f PhysicsShape::getVelocity() const {
  const b2Body* live = getBody();
  if (live == nullptr) return {0, 0};
  const b2Vec2 v = live->GetLinearVelocity();
  return {v.x, v.y};
}

float PhysicsShape::getMass() const {
  const b2Body* live = getBody();
  return live == nullptr ? 0 : live->GetMass();
}

Vec2f PhysicsShape::getDrawPosition() const {
  const b2Body* live = getBody();
  if (live == nullptr) return {0, 0};
  const PhysicsJointTracker* tracker = link_->tracker;
  if (tracker == nullptr || !tracker->interpolating_ || !link_->hasPrevious) {
    return metresToPixels(live->GetPosition());
  }
  const float f = tracker->drawFraction_;
  return metresToPixels(f * live->GetPosition() + (1 - f) * link_->previousPosition);
}

float PhysicsShape::getDrawRotation() const {
  const b2Body* live = getBody();
  if (live == nullptr) return 0;
  const PhysicsJointTracker* tracker = link_->tracker;
  if (tracker == nullptr || !tracker->interpolating_ || !link_->hasPrevious) {
    return platform::radToDeg(live->GetAngle());
  }
  const float f = tracker->drawFraction_;
  return platform::radToDeg(f * live->GetAngle() + (1 - f) * link_->previousAngle);
}
