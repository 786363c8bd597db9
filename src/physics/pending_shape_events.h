// What a world records for its shapes while it steps, to hand them once the step is over.
#pragma once

#include <array>
#include <cstddef>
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

  void clear() { events.clear(); }
};
