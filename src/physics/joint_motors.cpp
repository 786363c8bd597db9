// The limits, motors, springs and readers of the joints that have them, in pixels and degrees.
#include <string_view>

#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/geometry.h"
#include "joint_access.h"
#include "links.h"
#include "value_checks.h"
#include "wake.h"

using platform::LogLevel;

namespace {

/// What a joint's limits or motor move: a turn, in degrees at the surface and radians in
/// Box2D, or a slide, in pixels and metres.
enum class Motion { None, Turn, Slide };

// A wheel's limits bound its slide along the axis while its motor turns it, which is why limits
// and motor each have their own mapping: 45 given as a wheel's limit means pixels, 45 given as its
// motor speed means degrees per second.
Motion limitedMotion(JointKind kind) {
  switch (kind) {
    case JointKind::Revolute: return Motion::Turn;
    case JointKind::Prismatic:
    case JointKind::Wheel: return Motion::Slide;
    default: return Motion::None;
  }
}

Motion motorMotion(JointKind kind) {
  switch (kind) {
    case JointKind::Revolute:
    case JointKind::Wheel: return Motion::Turn;
    case JointKind::Prismatic: return Motion::Slide;
    default: return Motion::None;
  }
}

/// A limit or a speed in the surface's units (degrees, pixels) in Box2D's (radians, metres).
float toBox2D(Motion motion, float value) {
  // For a turn, 90 degrees become about 1.571 radians. Callers check the converted value, so range
  // checks see the number Box2D would receive.
  return motion == Motion::Turn ? platform::degToRad(value) : pixelsToMetres(value);
}

/// Calls `visit` with the joint as its Box2D type; `kind` is one of the three with limits and a
/// motor.
template <class Visit>
decltype(auto) visitMoving(b2Joint* joint, JointKind kind, Visit visit) {
  // The casts are unchecked and the last one takes whatever kind is left, so callers must filter
  // the kind first, through limitedMotion or motorMotion. A kind added to either of those needs
  // its own branch here.
  if (kind == JointKind::Revolute) return visit(static_cast<b2RevoluteJoint*>(joint));
  if (kind == JointKind::Prismatic) return visit(static_cast<b2PrismaticJoint*>(joint));
  return visit(static_cast<b2WheelJoint*>(joint));
}

/// The joint behind `link` when it has limits, or null after logging why not.
b2Joint* limitedJoint(const PhysicsJointLink* link, std::string_view operation) {
  b2Joint* joint = liveJoint(link, operation);
  // The null test comes first because the kind may only be read through a link that has a live
  // joint. liveJoint has already logged in that case, so the caller gets null with one message and
  // not two.
  if (joint == nullptr || limitedMotion(link->kind) != Motion::None) return joint;
  logJointProblem(LogLevel::Error, operation, "joint has no limits");
  return nullptr;
}

/// The joint behind `link` when it has a motor, or null after logging why not.
b2Joint* motorJoint(const PhysicsJointLink* link, std::string_view operation) {
  b2Joint* joint = liveJoint(link, operation);
  if (joint == nullptr || motorMotion(link->kind) != Motion::None) return joint;
  logJointProblem(LogLevel::Error, operation, "joint has no motor");
  return nullptr;
}

/// Whether `speedM`, in Box2D's units, is a workable motor speed for `motion`.
bool isWorkableMotorSpeed(const Caller& caller, Motion motion, float speedM) {
  // A slide speed goes through the velocity check as a vector along x, whose length is the size of
  // the speed.
  if (motion == Motion::Turn) return isWorkableTurn(caller, speedM, "motor speed");
  return isWorkableVelocity(caller, {speedM, 0}, "motor speed");
}

/// A distance joint made a rod at its length, or a spring free between its limits, as
/// `setupDistance` makes them. Each limit is clamped against the other, so the order matters.
void makeRodOrSpring(b2DistanceJoint& joint, bool rod) {
  // A rod is held rigid by equal limits and not by stiffness: with minimum and maximum both at the
  // joint's length, it can neither shorten nor stretch.
  if (rod) {
    joint.SetMinLength(joint.GetLength());
    joint.SetMaxLength(joint.GetLength());
  } else {
    const b2DistanceJointDef unlimited;
    joint.SetMaxLength(SPRING_MAX_LENGTH_M);
    joint.SetMinLength(unlimited.minLength);
  }
}

}  // namespace

// Limits of -90 and 45 on a revolute joint reach Box2D as about -1.571 and 0.785 radians. Setting
// limits also switches them on. Both values are checked before the joint is touched, so refused
// limits leave the earlier ones and their on or off state as they were.
void PhysicsJoint::setLimits(float lower, float upper) {
  const Caller caller{"PhysicsJoint", "setLimits"};
  b2Joint* joint = limitedJoint(link_.get(), caller.operation);
  if (joint == nullptr) return;
  const Motion motion = limitedMotion(link_->kind);
  const float lowerM = toBox2D(motion, lower);
  const float upperM = toBox2D(motion, upper);
  const bool workable = motion == Motion::Turn
                            ? isWorkableLimits(caller, lowerM, upperM)
                            : isWorkableTranslationLimits(caller, lowerM, upperM);
  if (!workable) return;
  visitMoving(joint, link_->kind, [&](auto* moving) {
    moving->SetLimits(lowerM, upperM);
    moving->EnableLimit(true);
  });
  // Box2D does not solve sleeping bodies, so without waking them a resting pair could ignore the
  // change until something else disturbed it.
  wakeJointedBodies(joint);
}

// Switches the limits without altering their values, so limits turned off and on again come back
// as they were.
void PhysicsJoint::enableLimits(bool enabled) {
  b2Joint* joint = limitedJoint(link_.get(), "enableLimits");
  if (joint == nullptr) return;
  visitMoving(joint, link_->kind, [&](auto* moving) { moving->EnableLimit(enabled); });
  wakeJointedBodies(joint);
}

// Asks liveJoint directly, not limitedJoint: a live joint of a kind without limits is a plain
// false here, with no error logged.
bool PhysicsJoint::hasLimits() const {
  b2Joint* joint = liveJoint(link_.get(), "hasLimits");
  if (joint == nullptr || limitedMotion(link_->kind) == Motion::None) return false;
  return visitMoving(joint, link_->kind, [](auto* moving) { return moving->IsLimitEnabled(); });
}

void PhysicsJoint::setMotor(float speed, float maxStrength) {
  const Caller caller{"PhysicsJoint", "setMotor"};
  b2Joint* joint = motorJoint(link_.get(), caller.operation);
  if (joint == nullptr) return;
  const Motion motion = motorMotion(link_->kind);
  const float speedM = toBox2D(motion, speed);
  // The speed is tested first, and a refusal of either value returns before any setter runs, so a
  // motor never ends up with a new speed and an old strength.
  if (!isWorkableMotorSpeed(caller, motion, speedM) ||
      !isWorkableStrength(caller, maxStrength,
                          motion == Motion::Turn ? "motor torque" : "motor force")) {
    return;
  }
  visitMoving(joint, link_->kind, [&](auto* moving) {
    moving->SetMotorSpeed(speedM);
    // The prismatic joint has a force setter where the revolute and wheel joints have a torque
    // setter. The choice is made at compile time for each joint type, since the branch not taken
    // would name a member that type lacks. The strength is passed on unconverted.
    if constexpr (requires { moving->SetMaxMotorForce(maxStrength); }) {
      moving->SetMaxMotorForce(maxStrength);
    } else {
      moving->SetMaxMotorTorque(maxStrength);
    }
    moving->EnableMotor(true);
  });
  wakeJointedBodies(joint);
}

void PhysicsJoint::enableMotor(bool enabled) {
  b2Joint* joint = motorJoint(link_.get(), "enableMotor");
  if (joint == nullptr) return;
  visitMoving(joint, link_->kind, [&](auto* moving) { moving->EnableMotor(enabled); });
  wakeJointedBodies(joint);
}

// Changes the speed alone: the strength stays, and a motor that is off stays off, keeping the new
// speed for when it is enabled.
void PhysicsJoint::setMotorSpeed(float speed) {
  const Caller caller{"PhysicsJoint", "setMotorSpeed"};
  b2Joint* joint = motorJoint(link_.get(), caller.operation);
  if (joint == nullptr) return;
  const Motion motion = motorMotion(link_->kind);
  const float speedM = toBox2D(motion, speed);
  if (!isWorkableMotorSpeed(caller, motion, speedM)) return;
  visitMoving(joint, link_->kind, [&](auto* moving) { moving->SetMotorSpeed(speedM); });
  wakeJointedBodies(joint);
}

bool PhysicsJoint::isMotorEnabled() const {
  b2Joint* joint = liveJoint(link_.get(), "isMotorEnabled");
  if (joint == nullptr || motorMotion(link_->kind) == Motion::None) return false;
  return visitMoving(joint, link_->kind, [](auto* moving) { return moving->IsMotorEnabled(); });
}

void PhysicsJoint::setSpring(float frequencyHz, float dampingRatio) {
  const Caller caller{"PhysicsJoint", "setSpring"};
  b2Joint* joint = liveJoint(link_.get(), caller.operation);
  if (joint == nullptr) return;
  const JointKind kind = link_->kind;
  // The test is on the layer's kind because a rope is a distance joint to Box2D too. Letting a
  // rope through would overwrite its length limits in makeRodOrSpring.
  if (kind != JointKind::Distance && kind != JointKind::Wheel && kind != JointKind::Weld) {
    logJointProblem(LogLevel::Error, caller.operation, "joint has no spring");
    return;
  }
  if (!isWorkableSpring(caller, frequencyHz, dampingRatio)) return;
  // At 0 Hz there is no spring: an infinite inertia times 0 would make its stiffness NaN.
  float stiffness = 0;
  float damping = 0;
  if (frequencyHz > 0 && kind == JointKind::Weld) {
    // A weld's spring yields in rotation, so its stiffness comes from the bodies' rotational
    // inertia and not from their mass.
    b2AngularStiffness(stiffness, damping, frequencyHz, dampingRatio, joint->GetBodyA(),
                       joint->GetBodyB());
  } else if (frequencyHz > 0) {
    // Stiffness is mass times (2 pi f) squared, using the pair's combined mass. Two 2 kg bodies
    // count as 1 kg, so 2 Hz at damping ratio 0.5 gives a stiffness of about 158 and a damping of
    // about 12.6. The masses are read now: if they change later, the frequency drifts until
    // setSpring is called again.
    b2LinearStiffness(stiffness, damping, frequencyHz, dampingRatio, joint->GetBodyA(),
                      joint->GetBodyB());
  }
  // Workable inputs can still give an extreme product with very heavy bodies, so the results are
  // checked as well, before the joint is changed.
  if (!isWorkableStiffness(caller, stiffness, damping)) return;
  if (kind == JointKind::Weld) {
    auto* weld = static_cast<b2WeldJoint*>(joint);
    weld->SetStiffness(stiffness);
    weld->SetDamping(damping);
  } else if (kind == JointKind::Wheel) {
    auto* wheel = static_cast<b2WheelJoint*>(joint);
    wheel->SetStiffness(stiffness);
    wheel->SetDamping(damping);
  } else {
    auto* distance = static_cast<b2DistanceJoint*>(joint);
    // Moving between 0 Hz and a positive frequency switches a distance joint between rod and
    // spring, so its length limits are rewritten on each call.
    makeRodOrSpring(*distance, frequencyHz == 0);
    distance->SetStiffness(stiffness);
    distance->SetDamping(damping);
  }
  wakeJointedBodies(joint);
}

// Returns 0 on failure, which is also a genuine reading; only the log tells them apart.
float PhysicsJoint::getAngle() const {
  const b2Joint* joint = liveJoint(link_.get(), "getAngle");
  if (joint == nullptr) return 0;
  if (link_->kind == JointKind::Revolute) {
    return platform::radToDeg(static_cast<const b2RevoluteJoint*>(joint)->GetJointAngle());
  }
  if (link_->kind == JointKind::Wheel) {
    const float angle = static_cast<const b2WheelJoint*>(joint)->GetJointAngle();
    // If b stood at 90 degrees against a at set-up, Box2D reads 90 then and 135 after a further 45
    // degree turn; the subtraction makes these 0 and 45.
    return platform::radToDeg(angle - link_->angleAtSetupRad);
  }
  logJointProblem(LogLevel::Error, "getAngle", "joint has no angle");
  return 0;
}

float PhysicsJoint::getTranslation() const {
  const b2Joint* joint = liveJoint(link_.get(), "getTranslation");
  if (joint == nullptr) return 0;
  if (link_->kind == JointKind::Prismatic) {
    return metresToPixels(static_cast<const b2PrismaticJoint*>(joint)->GetJointTranslation());
  }
  // Unlike the wheel's angle, its translation is reported without a set-up offset.
  if (link_->kind == JointKind::Wheel) {
    return metresToPixels(static_cast<const b2WheelJoint*>(joint)->GetJointTranslation());
  }
  logJointProblem(LogLevel::Error, "getTranslation", "joint has no translation");
  return 0;
}

// Reports the motion that the motor drives, in the units setMotor takes, so a wheel gives its
// turning speed and not its slide. The wheel's set-up angle is a constant and has no effect on a
// speed.
float PhysicsJoint::getSpeed() const {
  const b2Joint* joint = liveJoint(link_.get(), "getSpeed");
  if (joint == nullptr) return 0;
  switch (link_->kind) {
    case JointKind::Revolute:
      return platform::radToDeg(static_cast<const b2RevoluteJoint*>(joint)->GetJointSpeed());
    case JointKind::Wheel:
      return platform::radToDeg(static_cast<const b2WheelJoint*>(joint)->GetJointAngularSpeed());
    case JointKind::Prismatic:
      return metresToPixels(static_cast<const b2PrismaticJoint*>(joint)->GetJointSpeed());
    default: logJointProblem(LogLevel::Error, "getSpeed", "joint has no speed"); return 0;
  }
}
