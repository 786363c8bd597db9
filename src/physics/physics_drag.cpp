// Dragging: finding the body under a point and holding it there with a mouse joint.
#include "ballpit/physics/physics_drag.h"

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/log.h"
#include "links.h"
#include "value_checks.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

namespace {

/// Half the side of the box queried around the point, in metres: Box2D's tree finds the
/// fixtures whose boxes overlap it, and TestPoint then decides.
constexpr float QUERY_HALF_SIDE_M = 0.001f;

/// Finds the first dynamic body with a solid fixture that contains `point`.
class DynamicBodyAt : public b2QueryCallback {
 public:
  explicit DynamicBodyAt(b2Vec2 point) : point_(point) {}

  bool ReportFixture(b2Fixture* fixture) override {
    if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_dynamicBody) return true;
    if (!fixture->TestPoint(point_)) return true;
    found = fixture->GetBody();
    return false;
  }

  b2Body* found = nullptr;

 private:
  b2Vec2 point_;
};

}  // namespace

PhysicsDrag::~PhysicsDrag() { release(); }

bool PhysicsDrag::grab(PhysicsWorld& physics, Vec2f pointPx) {
  const Caller caller{"PhysicsDrag", "grab"};
  const b2Vec2 point = pixelsToMetres(pointPx);
  // The settings are plain fields, so they are checked where they are used. A grab refused
  // for its values keeps what it held.
  if (!isWorkablePoint(caller, point, "point") ||
      !isWorkableCoefficient(caller, frequencyHz, "frequency", LARGEST_FREQUENCY_HZ) ||
      !isWorkableCoefficient(caller, dampingRatio, "damping ratio", LARGEST_COEFFICIENT) ||
      !isWorkableCoefficient(caller, maxAcceleration, "maximum acceleration",
                             LARGEST_ACCELERATION_M_PER_S2)) {
    return false;
  }
  release();
  b2World* world = initialisedWorld(caller, physics);
  if (world == nullptr || !isWorldOpen(caller, *world, &physics.joints)) return false;

  DynamicBodyAt query(point);
  b2AABB box;
  box.lowerBound = point - b2Vec2(QUERY_HALF_SIDE_M, QUERY_HALF_SIDE_M);
  box.upperBound = point + b2Vec2(QUERY_HALF_SIDE_M, QUERY_HALF_SIDE_M);
  world->QueryAABB(&query, box);
  if (query.found == nullptr) return false;
  b2Body* body = query.found;
  wakeIfAsleep(body);

  b2MouseJointDef def;
  def.bodyA = physics.joints.ground();
  def.bodyB = body;
  def.target = point;
  def.maxForce = maxAcceleration * body->GetMass();
  b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, body);
  joint_.make(physics.joints, def, JointKind::Drag);
  return joint_.isJoint();
}

void PhysicsDrag::moveTo(Vec2f pointPx) {
  if (!joint_.isJoint()) return;
  const b2Vec2 target = pixelsToMetres(pointPx);
  if (!isWorkablePoint({"PhysicsDrag", "moveTo"}, target, "target")) return;
  // SetTarget wakes the body whenever the target changes.
  static_cast<b2MouseJoint*>(joint_.getJoint())->SetTarget(target);
}

void PhysicsDrag::release() {
  if (joint_.isJoint()) joint_.destroy();
}

bool PhysicsDrag::isGrabbing() const { return joint_.isJoint(); }

b2Body* PhysicsDrag::getBody() const {
  return joint_.isJoint() ? joint_.getJoint()->GetBodyB() : nullptr;
}
