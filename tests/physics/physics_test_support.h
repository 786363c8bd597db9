// Shared helpers for the physics tests: a real world, dropped circles, fixed stepping and
// a capture of the log lines.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "physics/physics_circle.h"
#include "physics/physics_world.h"
#include "platform/log.h"

namespace physics_test {

/// One captured log line, with its level.
struct LogLine {
  platform::LogLevel level;
  std::string line;
  friend bool operator==(const LogLine&, const LogLine&) = default;
};

/// Captures every line the platform logger would print, notices included, while alive.
class LogCapture {
 public:
  LogCapture() : previous_(platform::getLogLevel()) {
    platform::setLogLevel(platform::LogLevel::Verbose);
    platform::setLogSink([this](platform::LogLevel level, const std::string& line) {
      lines.push_back({level, line});
    });
  }
  ~LogCapture() {
    platform::setLogSink({});
    platform::setLogLevel(previous_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines;

 private:
  platform::LogLevel previous_;
};

inline LogLine errorLine(const std::string& message) {
  return {platform::LogLevel::Error, "ballpit: ERROR: " + message + "\n"};
}
inline LogLine noticeLine(const std::string& message) {
  return {platform::LogLevel::Notice, "ballpit: NOTICE: " + message + "\n"};
}

/// Initialises `world` and sets its gravity in m/s².
inline void makeWorld(PhysicsWorld& world, float gx = 0, float gy = 5) {
  world.init();
  world.setGravity(gx, gy);
}

/// A circle of `radiusPx` at (xPx, yPx), friction 1 (density 0 makes it static).
inline PhysicsCircle dropCircle(PhysicsWorld& world, float xPx, float yPx, float radiusPx,
                                float density = 1, float bounce = 0.9f) {
  PhysicsCircle circle;
  circle.setPhysics(density, bounce, 1);
  circle.setup(world.getWorld(), xPx, yPx, radiusPx);
  return circle;
}

/// Steps the world for `seconds` of simulated time at its current rate.
inline void stepSeconds(PhysicsWorld& world, float seconds) {
  const int steps = static_cast<int>(std::lround(seconds * world.fps));
  for (int i = 0; i < steps; ++i) world.update();
}

inline int bodyCount(PhysicsWorld& world) { return world.getWorld()->GetBodyCount(); }

}  // namespace physics_test
