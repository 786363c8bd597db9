// The shape base: material settings and body operations in pixels and degrees.
#include "ballpit/physics/physics_shape.h"

#include "ballpit/physics/pixels.h"
#include "ballpit/physics/restitution.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

namespace {

constexpr const char* NO_BODY = "- body is not defined -";
constexpr const char* NO_WORLD = "- must have a valid world -";

}  // namespace

PhysicsShape::PhysicsShape() { fixtureDef.restitutionThreshold = RESTITUTION_THRESHOLD_M_PER_S; }

PhysicsShape::~PhysicsShape() {
  if (alive) destroy();
}

void PhysicsShape::create() {}

void PhysicsShape::setBounce(float newBounce) { bounce = newBounce; }

void PhysicsShape::setDensity(float newDensity) { density = newDensity; }

void PhysicsShape::setFriction(float newFriction) { friction = newFriction; }

void PhysicsShape::setPhysics(float newDensity, float newBounce, float newFriction) {
  density = newDensity;
  bounce = newBounce;
  friction = newFriction;
}

void PhysicsShape::setFilterData(b2Filter filter) {
  if (body == nullptr) return;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    f->SetFilterData(filter);
  }
}

void PhysicsShape::enableGravity(bool enabled) {
  const float scale = enabled ? 1.0f : 0.0f;
  bodyDef.gravityScale = scale;
  if (body == nullptr) return;
  body->SetGravityScale(scale);
  // A body asleep in the air would otherwise ignore gravity until something touched it.
  wakeBody();
}

void PhysicsShape::setFixedRotation(bool fixed) { bodyDef.fixedRotation = fixed; }

void PhysicsShape::setRotationFriction(float damping) { bodyDef.angularDamping = damping; }

void PhysicsShape::setPosition(float x, float y) {
  if (body == nullptr) {
    platform::log(LogLevel::Notice, "- Body is NULL -");
    return;
  }
  body->SetTransform(b2Vec2(pixelsToMetres(x), pixelsToMetres(y)), 0.0f);
  if (body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(0, 0));
  wakeBody();
}

void PhysicsShape::setPosition(Vec2f positionPx) { setPosition(positionPx.x, positionPx.y); }

void PhysicsShape::setVelocity(float x, float y) {
  if (body == nullptr || body->GetType() == b2_staticBody) return;
  if (x * x + y * y > 0) wakeBody();
  // Box2D's setter also restarts the sleep timer for any non-zero velocity; above its sleep
  // tolerance (0.01 m/s) the next step would restart it anyway.
  body->SetLinearVelocity(b2Vec2(x, y));
}

void PhysicsShape::setVelocity(Vec2f velocity) { setVelocity(velocity.x, velocity.y); }

void PhysicsShape::setDamping(float f) { setDamping(f, f); }

void PhysicsShape::setDamping(float fx, float fy) {
  if (body == nullptr || body->GetType() == b2_staticBody) return;
  const b2Vec2 v = body->GetLinearVelocity();
  const b2Vec2 scaled(fx * v.x, fy * v.y);
  if (scaled.LengthSquared() > 0) wakeBody();
  body->SetLinearVelocity(scaled);
}

void PhysicsShape::addForce(Vec2f force, float scale) {
  if (body == nullptr || body->GetType() != b2_dynamicBody) return;
  // ApplyForce wakes only a sleeping body, so an awake one keeps its timer.
  body->ApplyForce(b2Vec2(force.x * scale, force.y * scale), body->GetPosition(), true);
}

void PhysicsShape::addImpulseForce(Vec2f impulsePx, Vec2f pointM) {
  if (body == nullptr || body->GetType() != b2_dynamicBody) return;
  const b2Vec2 impulse(pixelsToMetres(impulsePx.x), pixelsToMetres(impulsePx.y));
  body->ApplyLinearImpulse(impulse, b2Vec2(pointM.x, pointM.y), true);
}

void PhysicsShape::addRepulsionForce(Vec2f pointPx, float threshold, float strength) {
  if (body == nullptr) return;
  const b2Vec2 origin = body->GetPosition();
  const b2Vec2 d(pixelsToMetres(pointPx.x) - origin.x, pixelsToMetres(pointPx.y) - origin.y);
  // The threshold is a squared distance in square metres.
  if (!(threshold > d.x * d.x + d.y * d.y)) return;
  if (body->GetType() != b2_dynamicBody) return;
  body->ApplyForceToCenter(b2Vec2(-d.x * strength, -d.y * strength), true);
}

void PhysicsShape::destroy() {
  if (!isBody()) {
    platform::log(LogLevel::Notice, NO_WORLD);
    return;
  }
  b2World* world = body->GetWorld();
  if (world == nullptr) {
    platform::log(LogLevel::Notice, NO_WORLD);
    return;
  }
  // Box2D refuses to destroy a body during a step; keep it rather than lose track of it.
  if (world->IsLocked()) {
    platform::log(LogLevel::Notice, "- world is locked -");
    return;
  }
  world->DestroyBody(body);
  body = nullptr;
  dead = true;
  alive = false;
}

void PhysicsShape::update() {}

void PhysicsShape::draw() {}

Vec2f PhysicsShape::getPosition() const {
  if (body == nullptr) return {0, 0};
  const b2Vec2 origin = body->GetPosition();
  return {metresToPixels(origin.x), metresToPixels(origin.y)};
}

float PhysicsShape::getRotation() const {
  if (body == nullptr) return 0;
  return platform::radToDeg(body->GetAngle());
}

bool PhysicsShape::isBody() const {
  if (body != nullptr) return true;
  platform::log(LogLevel::Error, NO_BODY);
  return false;
}

bool PhysicsShape::isSleeping() const {
  if (!isBody()) {
    platform::log(LogLevel::Error, NO_BODY);
    return false;
  }
  // Box2D keeps no awake flag on static bodies; they are never reported as asleep.
  if (body->GetType() == b2_staticBody) return false;
  return !body->IsAwake();
}

void PhysicsShape::createBody(b2World* world, b2Vec2 positionM, const b2Shape& shape) {
  fixtureDef.shape = &shape;
  fixtureDef.density = density;
  fixtureDef.friction = friction;
  fixtureDef.restitution = bounce;

  // A NaN density compares unequal to 0 and so makes a dynamic body.
  bodyDef.type = density == 0 ? b2_staticBody : b2_dynamicBody;
  bodyDef.position = positionM;

  if (!world->IsLocked()) {
    if (b2Body* made = world->CreateBody(&bodyDef)) {
      body = made;
      body->CreateFixture(&fixtureDef);
    }
  }
  // Box2D has copied the shape; the caller's ends with its setup.
  fixtureDef.shape = nullptr;
}

void PhysicsShape::pushBodyTransform() const {
  platform::pushMatrix();
  const Vec2f position = getPosition();
  platform::translate(position.x, position.y, 0);
  platform::rotate(getRotation(), 0, 0, 1);
}

void PhysicsShape::drawFilled(std::span<const Vec2f> cornersPx, platform::Color color) const {
  if (!isBody()) return;
  pushBodyTransform();
  platform::setColor(color);
  platform::polygon(cornersPx);
  if (isSleeping()) {
    platform::pushStyle();
    platform::enableAlphaBlending();
    platform::setColor(platform::Color(255), 100);
    platform::polygon(cornersPx);
    platform::popStyle();
  }
  platform::popMatrix();
}

void PhysicsShape::wakeBody() { wakeIfAsleep(body); }
