// What the files of PhysicsJoint share: the live joint behind a link, and its messages.
#pragma once

#include <string_view>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/platform/log.h"

struct PhysicsJointLink;

/// A spring's greatest length, in metres: farther than any two points of the world are apart,
/// yet finite, as Box2D's default is not. Box2D pushes back from it with the joint's mass times
/// the length over a step, which for two bodies without mass (kinematic or static) is 0 times
/// an infinity: NaN.
inline constexpr float SPRING_MAX_LENGTH_M = 4 * LARGEST_COORDINATE_M;

/// Logs "PhysicsJoint :: <operation> : - <problem> -" at `level`.
void logJointProblem(platform::LogLevel level, std::string_view operation,
                     std::string_view problem);

/// The joint behind `link`, or null after logging "- joint is not defined -" at Error.
b2Joint* liveJoint(const PhysicsJointLink* link, std::string_view operation);
