// One check for each kind of value the layer hands to Box2D. Each yields whether the value is
// workable and, when it is not, logs the refusal at Error in the caller's name. The ranges are
// those of physics_limits.h; every value is checked as Box2D would get it, in metres.
#pragma once

#include <string_view>

#include <box2d/box2d.h>

#include "refusal.h"

class PhysicsJointTracker;
class PhysicsWorld;

/// A position, anchor, point or target: finite, and within LARGEST_COORDINATE_M of the origin
/// along each axis.
bool isWorkablePoint(const Caller& caller, b2Vec2 pointM, std::string_view what);
/// A radius, width or height: from SMALLEST_SIZE_M to LARGEST_SIZE_M.
bool isWorkableSize(const Caller& caller, float sizeM, std::string_view what);
/// A linear velocity: finite, and no faster than LARGEST_SPEED_M_PER_S.
bool isWorkableVelocity(const Caller& caller, b2Vec2 velocityMPerS, std::string_view what);
/// An angular velocity: finite, and no faster than LARGEST_TURN_RAD_PER_S.
bool isWorkableTurn(const Caller& caller, float radPerS, std::string_view what);
/// An acceleration: finite, and no stronger than LARGEST_ACCELERATION_M_PER_S2.
bool isWorkableAcceleration(const Caller& caller, b2Vec2 accelerationMPerS2, std::string_view what);
/// A step rate: from SLOWEST_STEP_RATE to FASTEST_STEP_RATE steps per second.
bool isWorkableStepRate(const Caller& caller, float stepsPerSecond);
/// A density: 0, or from SMALLEST_DENSITY_KG_PER_M2 to LARGEST_DENSITY_KG_PER_M2.
bool isWorkableDensity(const Caller& caller, float density);
/// A friction, restitution, damping ratio or other coefficient: from 0 to `largest`.
bool isWorkableCoefficient(const Caller& caller, float value, std::string_view what, float largest);
/// A joint's length: finite, and at most LARGEST_SIZE_M (Box2D raises short ones to its slop).
bool isWorkableLength(const Caller& caller, float lengthM);
/// Any finite number, such as a factor or an angle.
bool isFiniteValue(const Caller& caller, float value, std::string_view what);
/// A spring's frequency (0 to LARGEST_FREQUENCY_HZ) and damping ratio (0 to LARGEST_COEFFICIENT).
bool isWorkableSpring(const Caller& caller, float frequencyHz, float dampingRatio);
/// A spring's stiffness and damping as Box2D computed them for its bodies: finite (an angular
/// spring between two vast, heavy bodies overflows).
bool isWorkableStiffness(const Caller& caller, float stiffness, float damping);
/// A joint's axis: a finite direction, of any length but 0.
bool isWorkableAxis(const Caller& caller, b2Vec2 axis);
/// A joint's limits, in metres or radians: finite, the lower no greater than the upper.
bool isWorkableLimits(const Caller& caller, float lower, float upper);
/// A prismatic joint's or a wheel's limits, in metres: as isWorkableLimits, and each within
/// LARGEST_SIZE_M of 0.
bool isWorkableTranslationLimits(const Caller& caller, float lowerM, float upperM);
/// A motor's strongest torque or force (`what`): finite and not negative.
bool isWorkableStrength(const Caller& caller, float strength, std::string_view what);
/// A pulley's ratio: from SMALLEST_PULLEY_RATIO to LARGEST_PULLEY_RATIO.
bool isWorkableRatio(const Caller& caller, float ratio);
/// Two points (`what`) at least SMALLEST_SIZE_M apart.
bool isApart(const Caller& caller, b2Vec2 aM, b2Vec2 bM, std::string_view what);

/// A force on `body` at `pointM`: finite, and accelerating the body's centre by at most
/// LARGEST_ACCELERATION_M_PER_S2 and its turn by at most as many rad/s².
bool isWorkableForce(const Caller& caller, const b2Body& body, b2Vec2 forceN, b2Vec2 pointM);
/// An impulse on `body` at `pointM`: finite, changing the body's velocity by at most
/// LARGEST_SPEED_M_PER_S and its turn by at most LARGEST_TURN_RAD_PER_S.
bool isWorkableImpulse(const Caller& caller, const b2Body& body, b2Vec2 impulseNs, b2Vec2 pointM);

/// The fields of a body definition that Box2D asserts on or integrates: position, angle,
/// velocities, dampings and gravity scale.
bool isWorkableBodyDef(const Caller& caller, const b2BodyDef& def);
/// The material of a fixture definition: density, friction and restitution.
bool isWorkableMaterial(const Caller& caller, const b2FixtureDef& def);

/// The Box2D world of `world`, or null before its `init`, after logging
/// "<Class> :: <operation> : - must have a valid world -" at Notice.
b2World* initialisedWorld(const Caller& caller, PhysicsWorld& world);

/// Whether Box2D lets `world` change now: not while it steps ("- world is stepping -").
bool isWorldUnlocked(const Caller& caller, const b2World& world);
/// Whether `world`, followed by `tracker` (null for a world that no PhysicsWorld made), takes
/// new bodies and joints now: unlocked, and not inside the contact events of a body that the
/// layer is destroying, where a new joint could hang on that body ("- world is destroying a
/// body -").
bool isWorldOpen(const Caller& caller, const b2World& world, const PhysicsJointTracker* tracker);
