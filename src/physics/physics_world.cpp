// The physics world: creation, fixed stepping, gravity, bounds, contact events and the joints'
// ground.
#include "ballpit/physics/physics_world.h"

#include "ballpit/physics/pixels.h"
#include "ballpit/physics/restitution.h"
#include "ballpit/platform/log.h"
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

  debugRender.scale = PIXELS_PER_METRE;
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
  world->SetGravity(b2Vec2(x, y));
  wakeupShapes();
}

void PhysicsWorld::wakeupShapes() {
  if (!world) return;
  for (b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext()) wakeIfAsleep(b);
}

void PhysicsWorld::setFps(float stepsPerSecond) { fps = stepsPerSecond; }

b2World* PhysicsWorld::getWorld() { return world.get(); }

void PhysicsWorld::update() {
  if (!world) return;
  world->Step(1.0f / fps, velocityIterations, positionIterations);
}

PhysicsShape PhysicsWorld::ground() {
  PhysicsShape shape;
  shape.body = joints.ground();
  return shape;
}

void PhysicsWorld::createBounds(float x, float y, float w, float h) {
  if (!worldCreated) return;

  b2BodyDef bodyDef;
  bodyDef.position.Set(0, 0);
  groundBody = world->CreateBody(&bodyDef);
  if (groundBody == nullptr) return;  // the world is inside a step

  // Each side is converted on its own, so the far edges are sums of converted values.
  const float left = pixelsToMetres(x);
  const float top = pixelsToMetres(y);
  const float right = left + pixelsToMetres(w);
  const float bottom = top + pixelsToMetres(h);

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
