// The physics world: creation, fixed stepping, gravity, bounds, contact events and the joints'
// ground.
#include "ballpit/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "ballpit/physics/pixels.h"
#include "ballpit/physics/restitution.h"
#include "ballpit/platform/log.h"
#include "links.h"
#include "pending_shape_events.h"
#include "value_checks.h"
#include "wake.h"

PhysicsWorld::PhysicsWorld() : pending_(std::make_unique<PendingShapeEvents>()) {}

PhysicsWorld::~PhysicsWorld() {
  // The world goes before the events and the debug renderer; b2World's destructor frees
  // its bodies wholesale and calls no listener, so no event is raised here. The joints'
  // copies learn of it first, so that nothing destroyed from here on can reach a freed joint.
  joints.detach();
  world.reset();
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
  maxStepsPerAdvance = 5;
  interpolate = false;
  unstepped_ = 0;
  pending_->clear();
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
  // Shapes drawn between steps start from their poses before the latest one, whoever took it;
  // a world no longer interpolating draws them where they are from its next step on.
  if (interpolate) {
    rememberPoses();
  } else {
    joints.interpolating_ = false;
  }
  world->Step(1.0f / fps, velocityIterations, positionIterations);
  joints.destroyDeferred();
  deliverShapeEvents();
}

int PhysicsWorld::advance(double elapsedSeconds) {
  if (!world) return 0;
  const Caller caller{"PhysicsWorld", "advance"};
  if (!std::isfinite(elapsedSeconds) || elapsedSeconds < 0) {
    logRefusal(caller, "elapsed time must be finite and not negative");
    return 0;
  }
  if (maxStepsPerAdvance < 1) {
    logRefusal(caller, "most steps per advance must be at least 1");
    return 0;
  }
  if (!isWorldOpen(caller, *world, &joints) || !isWorkableStepRate(caller, fps)) return 0;
  const double step = 1.0 / fps;
  // Frames that come exactly at the step rate would otherwise, by rounding, take no step in
  // one frame and two in the next.
  const double tolerance = step * 1e-6;
  unstepped_ += elapsedSeconds;
  int steps = 0;
  while (unstepped_ + tolerance >= step && steps < maxStepsPerAdvance) {
    update();
    unstepped_ = std::max(0.0, unstepped_ - step);
    ++steps;
  }
  // What the cap left over is dropped: the next frame starts afresh.
  if (unstepped_ + tolerance >= step) unstepped_ = 0;
  joints.interpolating_ = interpolate;
  joints.drawFraction_ = getStepFraction();
  return steps;
}

float PhysicsWorld::getStepFraction() const {
  if (!std::isfinite(fps) || fps <= 0) return 0;
  return static_cast<float>(std::clamp(unstepped_ * fps, 0.0, 1.0));
}

void PhysicsWorld::rememberPoses() {
  for (auto& [body, link] : joints.bodies_) {
    link->previousPosition = body->GetPosition();
    link->previousAngle = body->GetAngle();
    link->hasPrevious = true;
  }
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
