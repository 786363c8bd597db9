// What the files of PhysicsJoint share: the live joint behind a link, and its messages.
#pragma once

#include <string_view>

#include <box2d/box2d.h>

#include "ballpit/platform/log.h"

struct PhysicsJointLink;

/// Logs "PhysicsJoint :: <operation> : - <problem> -" at `level`.
void logJointProblem(platform::LogLevel level, std::string_view operation,
                     std::string_view problem);

/// The joint behind `link`, or null after logging "- joint is not defined -" at Error.
b2Joint* liveJoint(const PhysicsJointLink* link, std::string_view operation);
