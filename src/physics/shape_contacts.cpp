// Contacts as the world reports them: its own events, raised inside the step, and each shape's
// events, recorded there and delivered once the step is over.
#include <cstdint>

#include "ballpit/physics/physics_contact.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "links.h"
#include "pending_shape_events.h"

using platform::Vec2f;
using Kind = PendingShapeEvent::Kind;

namespace {

/// The link of the shape over `fixture`'s body, or null for a body no shape holds.
PhysicsBodyLink* linkOf(b2Fixture* fixture) {
  return reinterpret_cast<PhysicsBodyLink*>(fixture->GetBody()->GetUserData().pointer);
}

/// Whether the shape of `link` has subscribers to the event `which` picks.
template <class Which>
bool hears(const PhysicsBodyLink* link, Which which) {
  return link != nullptr && link->events != nullptr && which(*link->events).size() > 0;
}

bool hearsTouches(const PhysicsBodyLink* link, Kind kind) {
  return hears(link, [kind](PhysicsShapeEvents& e) -> auto& {
    return kind == Kind::TouchStart ? e.touchStartEvents : e.touchEndEvents;
  });
}

bool hearsHits(const PhysicsBodyLink* link) {
  return hears(link, [](PhysicsShapeEvents& e) -> auto& { return e.hitEvents; });
}

Vec2f flipped(Vec2f v) { return {-v.x, -v.y}; }

}  // namespace

void PhysicsWorld::BeginContact(b2Contact* contact) {
  PhysicsContactArgs args{contact->GetFixtureA(), contact->GetFixtureB()};
  contactStartEvents.notify(this, args);
  recordTouch(contact, true);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
  PhysicsContactArgs args{contact->GetFixtureA(), contact->GetFixtureB()};
  contactEndEvents.notify(this, args);
  recordTouch(contact, false);
}

void PhysicsWorld::recordTouch(b2Contact* contact, bool starting) {
  if (!joints.shapesHaveEvents_) return;
  const Kind kind = starting ? Kind::TouchStart : Kind::TouchEnd;
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  const bool hearA = hearsTouches(linkOf(fixtureA), kind);
  const bool hearB = hearsTouches(linkOf(fixtureB), kind);
  if (!hearA && !hearB) return;

  PendingShapeEvent event;
  event.kind = kind;
  if (kind == Kind::TouchStart) {
    event.pointCount = static_cast<std::size_t>(contact->GetManifold()->pointCount);
  }
  if (event.pointCount > 0) {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    for (std::size_t i = 0; i < event.pointCount; ++i) {
      event.points[i] = metresToPixels(manifold.points[i]);
    }
    event.normal = {manifold.normal.x, manifold.normal.y};
    // Box2D's normal points from A to B; A closes on B at the speed of their relative
    // velocity along it, here before the step solves the contact.
    const b2Vec2 at = manifold.points[0];
    const b2Vec2 relative = fixtureA->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                            fixtureB->GetBody()->GetLinearVelocityFromWorldPoint(at);
    event.approachSpeed = metresToPixels(b2Dot(relative, manifold.normal));
  }
  recordForHearers(std::move(event), contact, hearA, hearB);
}

void PhysicsWorld::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
  // Called for every contact in every step: a world whose shapes hear nothing pays one test.
  if (!joints.shapesHaveEvents_) return;
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  const bool hearA = hearsHits(linkOf(fixtureA));
  const bool hearB = hearsHits(linkOf(fixtureB));
  if (!hearA && !hearB) return;

  float total = 0;
  for (int32 i = 0; i < impulse->count; ++i) total += impulse->normalImpulses[i];
  if (!(total > 0)) return;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  PendingShapeEvent event;
  event.kind = Kind::Hit;
  event.points[0] = metresToPixels(manifold.points[0]);
  event.pointCount = 1;
  event.normal = {manifold.normal.x, manifold.normal.y};
  event.impulse = total;
  recordForHearers(std::move(event), contact, hearA, hearB);
}

void PhysicsWorld::recordForHearers(PendingShapeEvent event, b2Contact* contact, bool hearA,
                                    bool hearB) {
  std::shared_ptr<PhysicsBodyLink> a = joints.linkOf(contact->GetFixtureA()->GetBody());
  std::shared_ptr<PhysicsBodyLink> b = joints.linkOf(contact->GetFixtureB()->GetBody());
  if (hearA) {
    event.hearer = a;
    event.other = b;
    pending_->events.push_back(event);
  }
  if (hearB) {
    // Each side hears the normal pointing away from itself.
    event.hearer = b;
    event.other = a;
    event.normal = flipped(event.normal);
    pending_->events.push_back(std::move(event));
  }
}

void PhysicsWorld::deliverShapeEvents() {
  if (pending_->events.empty()) return;
  // A subscriber may step the world again, which records and delivers events of its own.
  std::vector<PendingShapeEvent> batch;
  batch.swap(pending_->events);
  const std::uint64_t worldsMade = pending_->worldsMade;
  for (PendingShapeEvent& event : batch) {
    // A subscriber that made the world again has ended the touches of the old one.
    if (pending_->worldsMade != worldsMade) break;
    PhysicsShapeEvents& events = *event.hearer->events;
    if (event.kind == Kind::Hit) {
      PhysicsHit hit{PhysicsShape::sharing(event.other), event.impulse, event.normal,
                     event.points[0]};
      events.hitEvents.notify(this, hit);
      continue;
    }
    PhysicsTouch touch{PhysicsShape::sharing(event.other), event.points, event.pointCount,
                       event.normal, event.approachSpeed};
    (event.kind == Kind::TouchStart ? events.touchStartEvents : events.touchEndEvents)
        .notify(this, touch);
  }
  // The batch's room serves the next step.
  batch.clear();
  if (pending_->events.empty()) pending_->events.swap(batch);
}
