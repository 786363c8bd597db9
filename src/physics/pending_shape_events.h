// What a world records for its shapes while it steps, to hand them once the step is over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ballpit/platform/geometry.h"
#include "links.h"

/// One event for one shape: a touch that started or ended, or a hit.
struct PendingShapeEvent {
  enum class Kind { TouchStart, TouchEnd, Hit };
  Kind kind = Kind::TouchStart;
  /// The shape that hears it, and the one it touched.
  std::shared_ptr<PhysicsBodyLink> hearer;
  std::shared_ptr<PhysicsBodyLink> other;
  std::array<platform::Vec2f, 2> points{};
  std::size_t pointCount = 0;
  platform::Vec2f normal;
  float approachSpeed = 0;
  float impulse = 0;
};

/// The events not yet delivered, in the order Box2D raised them.
struct PendingShapeEvents {
  std::vector<PendingShapeEvent> events;
  /// Counts the worlds made: a delivery under way stops once its world has gone.
  std::uint64_t worldsMade = 0;

  /// Drops what the world that goes recorded.
  void clear() {
    events.clear();
    ++worldsMade;
  }
};
