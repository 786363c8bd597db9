// The physics world: creation, fixed stepping, gravity, bounds, contact events and the joints'
// ground.
#include "ballpit/physics/physics_world.h"

#include <cmath>

#include "ballpit/physics/pixels.h"
#include "ballpit/physics/restitution.h"
#include "ballpit/platform/log.h"
#include "links.h"
#include "value_checks.h"
#include "wake.h"

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
  // The world goes before the events and the debug renderer; b2World's destructor frees
  // its bodies wholesale and calls no listener, so no event is raised here. The joints'
  // copies learn of it first, so that nothing destroyed from here on can reach a freed joint.
  joints.detach();
  world.reset();
}

void PhysicsWorld::BeginContact(b2Contact* contact) {
  PhysicsContactArgs args{contact->GetFixtureA(), contact->GetFixtureB()};
  contactStartEvents.notify(this, args);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
  PhysicsContactArgs args{contact->GetFixtureA(), contact->GetFixtureB()};
  contactEndEvents.notify(this, args);
}

void PhysicsWorld::init() {
  // Freeing the world from inside its own step, or its own destruction of a body, would pull
  // it out from under Box2D.
  if (world && !isWorldOpen({"PhysicsWorld", "init"}, *world, &joints)) return;
  // A second init would otherwise orphan the earlier world with all its bodies; freeing
  // it first keeps exactly one world alive. Its bodies and joints go with it, the joints'
  // copies told first.
  joints.detach();
  world.reset();

  worldCreated = false;
  allowSleep = true;
  gravity = {0, 5, 0};
  fps = 60;
  velocityIterations = 40;
  positionIterations = 20;
  groundBody = nullptr;

  debugRender.SetFlags(b2Draw::e_shapeBit);

  world = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
  world->SetAllowSleeping(allowSleep);
  world->SetDebugDraw(&debugRender);
  platform::log(platform::LogLevel::Notice, "- Box2D Created -\n");
  worldCreated = true;
  world->SetContactListener(this);
  joints.attach(world.get());
}

void PhysicsWorld::setGravity(float x, float y) {
  if (!world) return;
  const b2Vec2 gravityMPerS2(x, y);
  if (!isWorkableAcceleration({"PhysicsWorld", "setGravity"}, gravityMPerS2, "gravity")) return;
  world->SetGravity(gravityMPerS2);
  wakeupShapes();
}

void PhysicsWorld::wakeupShapes() {
  if (!world) return;
  for (b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext()) wakeIfAsleep(b);
}

void PhysicsWorld::setFps(float stepsPerSecond) {
  if (isWorkableStepRate({"PhysicsWorld", "setFps"}, stepsPerSecond)) fps = stepsPerSecond;
}

b2World* PhysicsWorld::getWorld() { return world.get(); }

void PhysicsWorld::update() {
  if (!world) return;
  const Caller caller{"PhysicsWorld", "update"};
  // `fps` is a plain field, so it is checked where it is used.
  if (!isWorldOpen(caller, *world, &joints) || !isWorkableStepRate(caller, fps)) return;
  world->Step(1.0f / fps, velocityIterations, positionIterations);
  joints.destroyDeferred();
}

PhysicsShape PhysicsWorld::ground() {
  PhysicsShape shape;
  if (!world) return shape;
  auto link = joints.groundLink();
  if (link == nullptr) {
    // The only reason there is no ground yet.
    isWorldOpen({"PhysicsWorld", "ground"}, *world, &joints);
    return shape;
  }
  shape.body = link->body;
  shape.linkTo(std::move(link));
  return shape;
}

void PhysicsWorld::createBounds(float x, float y, float w, float h) {
  if (!worldCreated) return;
  const Caller caller{"PhysicsWorld", "createBounds"};
  // Each side is converted on its own, so the far edges are sums of converted values.
  const float left = pixelsToMetres(x);
  const float top = pixelsToMetres(y);
  const float width = pixelsToMetres(w);
  const float height = pixelsToMetres(h);
  const float right = left + width;
  const float bottom = top + height;
  // A negative width or height spans the other way.
  if (!isWorkablePoint(caller, {left, top}, "corner") ||
      !isWorkablePoint(caller, {right, bottom}, "corner") ||
      !isWorkableSize(caller, std::abs(width), "width") ||
      !isWorkableSize(caller, std::abs(height), "height") ||
      !isWorldOpen(caller, *world, &joints)) {
    return;
  }

  const b2BodyDef atOrigin;
  groundBody = world->CreateBody(&atOrigin);

  b2EdgeShape edge;
  const b2Vec2 sides[4][2] = {
      {{right, top}, {right, bottom}},
      {{left, top}, {left, bottom}},
      {{left, top}, {right, top}},
      {{left, bottom}, {right, bottom}},
  };
  b2FixtureDef wall;
  wall.shape = &edge;
  wall.density = 0;
  wall.restitutionThreshold = RESTITUTION_THRESHOLD_M_PER_S;
  for (const auto& side : sides) {
    edge.SetTwoSided(side[0], side[1]);
    groundBody->CreateFixture(&wall);
  }
}
