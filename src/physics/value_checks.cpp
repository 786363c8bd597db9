// The layer's checks of values, one per kind, and the wording of their refusals.
#include "value_checks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ballpit/physics/physics_joint_tracker.h"
#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"

namespace {

/// A limit as the messages print it: whole numbers without a fraction, small ones in full,
/// vast ones as a power of ten.
std::string number(double value) {
  char text[32];
  // Each size of limit takes its own format: 10000000 prints as "1e+07", 250 as "250", and 0.05
  // first as "0.050000". From 1 up the value is rounded to a whole number.
  std::snprintf(text, sizeof text, value >= 1e7 ? "%.0e" : value >= 1 ? "%.0f" : "%.6f", value);
  std::string printed = text;
  // Zeros are cut only from text with a decimal point, so "100" keeps its own. "0.050000" becomes
  // "0.05", and 0 goes from "0.000000" to "0." and then, without the bare point, to "0".
  if (printed.find('.') != std::string::npos) {
    printed.erase(printed.find_last_not_of('0') + 1);
    if (printed.back() == '.') printed.pop_back();
  }
  return printed;
}

// The checks compare in metres; only the wording of a refusal is turned into pixels.
std::string pixels(float metres) { return number(metresToPixels(metres)) + " px"; }

bool isFinite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

/// The length of `v`, in double so that it cannot overflow.
double length(b2Vec2 v) { return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)); }

/// Whether `value` lies in [lowest, highest]; false for NaN.
bool within(double value, double lowest, double highest) {
  // NaN makes both comparisons false and so is refused; testing for "below or above" instead would
  // let it through. Against finite limits infinity fails too, so callers need no separate test for
  // it.
  return value >= lowest && value <= highest;
}

/// How strongly a body answers a push (a force or an impulse) at a point: the push over its
/// mass, and the push's moment about its centre over its rotational inertia.
struct Response {
  // In m/s² when the push is a force, in m/s when it is an impulse.
  double linear;
  // In rad/s² or rad/s likewise, and without a sign.
  double angular;
};

// A body of mass 0 gives an infinite linear response, or NaN for a push of 0; both fail the
// comparisons in isWorkableForce and isWorkableImpulse, so such a body is refused.
Response responseOf(const b2Body& body, b2Vec2 push, b2Vec2 pointM) {
  const b2Vec2 arm = pointM - body.GetWorldCenter();
  // The cross product of arm and push: an arm of (2, 0) and a push of (0, 3) give 2 * 3 - 0 * 0 =
  // 6, while a push along the arm gives 0. The factors are widened first, so that the products
  // cannot overflow a float.
  const double moment = static_cast<double>(arm.x) * push.y - static_cast<double>(arm.y) * push.x;
  // Box2D reports the inertia about the origin; it turns the body about its centre.
  const double aboutCentre =
      static_cast<double>(body.GetInertia()) -
      static_cast<double>(body.GetMass()) * body.GetLocalCenter().LengthSquared();
  // With no inertia left about the centre, the body counts as one that no moment can turn: its
  // angular response is 0, and nothing is divided by 0.
  const double inverseInertia = aboutCentre > 0 ? 1.0 / aboutCentre : 0;
  // A push of length 10 on a mass of 2 gives a linear response of 5. The moment loses its sign
  // because the limits hold for both directions of turn.
  return {length(push) / body.GetMass(), std::abs(moment) * inverseInertia};
}

// Always false, so that a check can log its reason and fail in one return statement.
bool refuse(const Caller& caller, const std::string& reason) {
  logRefusal(caller, reason);
  return false;
}

}  // namespace

bool isWorkablePoint(const Caller& caller, b2Vec2 pointM, std::string_view what) {
  // Each axis is tested on its own, so the allowed region is a square: a point near its corner
  // passes although its distance from the origin is above the limit.
  if (within(pointM.x, -LARGEST_COORDINATE_M, LARGEST_COORDINATE_M) &&
      within(pointM.y, -LARGEST_COORDINATE_M, LARGEST_COORDINATE_M)) {
    return true;
  }
  return refuse(caller, std::string(what) + " must be finite and within " +
                            pixels(LARGEST_COORDINATE_M) + " of the origin");
}

bool isWorkableSize(const Caller& caller, float sizeM, std::string_view what) {
  if (within(sizeM, SMALLEST_SIZE_M, LARGEST_SIZE_M)) return true;
  // Only the upper bound carries the unit, which then serves for both numbers.
  return refuse(caller, std::string(what) + " must be from " +
                            number(metresToPixels(SMALLEST_SIZE_M)) + " to " +
                            pixels(LARGEST_SIZE_M));
}

bool isWorkableVelocity(const Caller& caller, b2Vec2 velocityMPerS, std::string_view what) {
  // The limit holds for the speed along the path, not for each axis: components of 3 and 4 count
  // as 5.
  if (isFinite(velocityMPerS) && length(velocityMPerS) <= LARGEST_SPEED_M_PER_S) return true;
  return refuse(caller, std::string(what) + " must be finite and at most " +
                            number(LARGEST_SPEED_M_PER_S) + " m/s");
}

bool isWorkableTurn(const Caller& caller, float radPerS, std::string_view what) {
  // The sign gives the direction of the turn, so the range is the same on both sides of 0.
  if (within(radPerS, -LARGEST_TURN_RAD_PER_S, LARGEST_TURN_RAD_PER_S)) return true;
  return refuse(caller, std::string(what) + " must be finite and at most " +
                            number(LARGEST_TURN_RAD_PER_S) + " rad/s");
}

bool isWorkableAcceleration(const Caller& caller, b2Vec2 accelerationMPerS2,
                            std::string_view what) {
  if (isFinite(accelerationMPerS2) && length(accelerationMPerS2) <= LARGEST_ACCELERATION_M_PER_S2) {
    return true;
  }
  return refuse(caller, std::string(what) + " must be finite and at most " +
                            number(LARGEST_ACCELERATION_M_PER_S2) + " m/s^2");
}

bool isWorkableStepRate(const Caller& caller, float stepsPerSecond) {
  if (within(stepsPerSecond, SLOWEST_STEP_RATE, FASTEST_STEP_RATE)) return true;
  return refuse(caller, "step rate must be from " + number(SLOWEST_STEP_RATE) + " to " +
                            number(FASTEST_STEP_RATE) + " steps a second");
}

bool isWorkableDensity(const Caller& caller, float density) {
  // 0 is let in by itself, since it lies below the range; a value between 0 and the smallest
  // density is refused.
  if (density == 0 || within(density, SMALLEST_DENSITY_KG_PER_M2, LARGEST_DENSITY_KG_PER_M2)) {
    return true;
  }
  return refuse(caller, "density must be 0 or from " + number(SMALLEST_DENSITY_KG_PER_M2) + " to " +
                            number(LARGEST_DENSITY_KG_PER_M2) + " kg/m^2");
}

bool isWorkableCoefficient(const Caller& caller, float value, std::string_view what,
                           float largest) {
  if (within(value, 0, largest)) return true;
  return refuse(caller, std::string(what) + " must be from 0 to " + number(largest));
}

bool isWorkableLength(const Caller& caller, float lengthM) {
  // There is no lower bound, so 0 and negative lengths pass. Finiteness needs its own test here,
  // because minus infinity would satisfy the comparison.
  if (std::isfinite(lengthM) && lengthM <= LARGEST_SIZE_M) return true;
  return refuse(caller, "length must be finite and at most " + pixels(LARGEST_SIZE_M));
}

bool isFiniteValue(const Caller& caller, float value, std::string_view what) {
  if (std::isfinite(value)) return true;
  return refuse(caller, std::string(what) + " must be finite");
}

bool isWorkableSpring(const Caller& caller, float frequencyHz, float dampingRatio) {
  // The second check runs only if the first passes, so a spring with two bad values logs one
  // refusal, for its frequency.
  return isWorkableCoefficient(caller, frequencyHz, "frequency", LARGEST_FREQUENCY_HZ) &&
         isWorkableCoefficient(caller, dampingRatio, "damping ratio", LARGEST_COEFFICIENT);
}

bool isWorkableStiffness(const Caller& caller, float stiffness, float damping) {
  // These numbers are computed rather than given by the user, so the refusal speaks of the spring
  // and not of a value.
  if (std::isfinite(stiffness) && std::isfinite(damping)) return true;
  return refuse(caller, "spring is too stiff for these bodies");
}

bool isWorkableAxis(const Caller& caller, b2Vec2 axis) {
  // One component other than 0 is enough: (0, -3) passes. The length is not limited here.
  if (isFinite(axis) && (axis.x != 0 || axis.y != 0)) return true;
  return refuse(caller, "axis must be finite and not 0");
}

bool isWorkableLimits(const Caller& caller, float lower, float upper) {
  // Finiteness comes before order, since two equal infinities would pass the comparison below.
  // Equal finite limits, such as 2 and 2, are accepted.
  if (!isFiniteValue(caller, lower, "lower limit") ||
      !isFiniteValue(caller, upper, "upper limit")) {
    return false;
  }
  // Box2D asserts the order in every SetLimits.
  if (!(lower <= upper)) return refuse(caller, "lower limit must not be above the upper limit");
  return true;
}

bool isWorkableTranslationLimits(const Caller& caller, float lowerM, float upperM) {
  // Finiteness and order are refused there with their own message, so the range below is tested
  // only for limits that passed, and one call logs at most one refusal.
  if (!isWorkableLimits(caller, lowerM, upperM)) return false;
  // Box2D pulls a body onto a limit in one step: one far away would fling it out of range.
  if (within(lowerM, -LARGEST_SIZE_M, LARGEST_SIZE_M) &&
      within(upperM, -LARGEST_SIZE_M, LARGEST_SIZE_M)) {
    return true;
  }
  return refuse(caller, "limits must be within " + pixels(LARGEST_SIZE_M) + " of 0");
}

bool isWorkableStrength(const Caller& caller, float strength, std::string_view what) {
  // There is no upper bound; infinity would pass the second test alone, so the first is needed.
  if (std::isfinite(strength) && strength >= 0) return true;
  return refuse(caller, std::string(what) + " must be finite and not negative");
}

bool isWorkableRatio(const Caller& caller, float ratio) {
  if (within(ratio, SMALLEST_PULLEY_RATIO, LARGEST_PULLEY_RATIO)) return true;
  return refuse(caller, "ratio must be from " + number(SMALLEST_PULLEY_RATIO) + " to " +
                            number(LARGEST_PULLEY_RATIO));
}

bool isApart(const Caller& caller, b2Vec2 aM, b2Vec2 bM, std::string_view what) {
  // As Box2D measures the pulley's lengths, in single precision.
  if ((aM - bM).Length() >= SMALLEST_SIZE_M) return true;
  return refuse(caller,
                std::string(what) + " must be at least " + pixels(SMALLEST_SIZE_M) + " apart");
}

bool isWorkableForce(const Caller& caller, const b2Body& body, b2Vec2 forceN, b2Vec2 pointM) {
  if (isFinite(forceN) && isFinite(pointM)) {
    // The answer depends on the body's mass, inertia and centre at this moment, so the check
    // belongs right before the force is applied.
    const Response response = responseOf(body, forceN, pointM);
    if (response.linear <= LARGEST_ACCELERATION_M_PER_S2 &&
        response.angular <= LARGEST_ACCELERATION_M_PER_S2) {
      return true;
    }
  }
  return refuse(caller, "force must be finite and accelerate the body by at most " +
                            number(LARGEST_ACCELERATION_M_PER_S2) + " m/s^2");
}

bool isWorkableImpulse(const Caller& caller, const b2Body& body, b2Vec2 impulseNs, b2Vec2 pointM) {
  if (isFinite(impulseNs) && isFinite(pointM)) {
    const Response response = responseOf(body, impulseNs, pointM);
    // An impulse changes velocity at once, so its response is held against the speed limits, not
    // the acceleration limit. This bounds the change, not the speed the body ends up with.
    if (response.linear <= LARGEST_SPEED_M_PER_S && response.angular <= LARGEST_TURN_RAD_PER_S) {
      return true;
    }
  }
  return refuse(caller, "impulse must be finite and change the body's speed by at most " +
                            number(LARGEST_SPEED_M_PER_S) + " m/s");
}

bool isWorkableBodyDef(const Caller& caller, const b2BodyDef& def) {
  // The gravity scale may be negative, which isWorkableCoefficient would refuse, so it has its own
  // range.
  if (!within(def.gravityScale, -LARGEST_COEFFICIENT, LARGEST_COEFFICIENT)) {
    return refuse(caller, "gravity scale must be from -" + number(LARGEST_COEFFICIENT) + " to " +
                              number(LARGEST_COEFFICIENT));
  }
  // The chain stops at the first field that fails, so a definition with several bad fields logs
  // only the first of them.
  return isWorkablePoint(caller, def.position, "position") &&
         isFiniteValue(caller, def.angle, "angle") &&
         isWorkableVelocity(caller, def.linearVelocity, "velocity") &&
         isWorkableTurn(caller, def.angularVelocity, "angular velocity") &&
         isWorkableCoefficient(caller, def.linearDamping, "linear damping", LARGEST_COEFFICIENT) &&
         isWorkableCoefficient(caller, def.angularDamping, "rotation friction",
                               LARGEST_COEFFICIENT);
}

bool isWorkableMaterial(const Caller& caller, const b2FixtureDef& def) {
  return isWorkableDensity(caller, def.density) &&
         isWorkableCoefficient(caller, def.friction, "friction", LARGEST_COEFFICIENT) &&
         isWorkableCoefficient(caller, def.restitution, "bounce", LARGEST_COEFFICIENT);
}

b2World* initialisedWorld(const Caller& caller, PhysicsWorld& world) {
  b2World* b2 = world.getWorld();
  // Goes to logRefusal directly, because refuse takes no level and yields a bool. The caller must
  // still stop on the null.
  if (b2 == nullptr) logRefusal(caller, "must have a valid world", platform::LogLevel::Notice);
  return b2;
}

bool isWorldUnlocked(const Caller& caller, const b2World& world) {
  // refuse runs only when the world is locked; its false then becomes the result.
  return !world.IsLocked() || refuse(caller, "world is stepping");
}

bool isWorldOpen(const Caller& caller, const b2World& world, const PhysicsJointTracker* tracker) {
  if (!isWorldUnlocked(caller, world)) return false;
  // Box2D also raises end events when a body is destroyed outside a step, with the world unlocked,
  // so the lock alone does not tell. Without a tracker there is nothing more to ask.
  if (tracker != nullptr && tracker->isBusy()) return refuse(caller, "world is destroying a body");
  return true;
}
