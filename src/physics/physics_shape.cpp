// The shape base: material settings and body operations in pixels and degrees.
#include "ballpit/physics/physics_shape.h"

#include <algorithm>

#include "ballpit/physics/physics_contact.h"
#include "ballpit/physics/physics_joint_tracker.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/image.h"
#include "ballpit/platform/log.h"
#include "links.h"
#include "value_checks.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

namespace {

// Holds material settings and a shared link to one Box2D body, and turns calls in pixels and
// degrees into Box2D operations on it. Settings gather in the definitions until createBody checks
// them, makes the body and joins this object to its link. From then on operations look the body up
// through that link, so copies of a shape act on the same body. Drawing pushes the body's pose
// first and pops it at the end.
constexpr const char* NO_BODY = "- body is not defined -";
constexpr const char* NO_WORLD = "- must have a valid world -";

}  // namespace

PhysicsShape::PhysicsShape() = default;

// The body is released while the link is still held. Leaving the link then takes this address off
// its list of copies, which another copy's releaseBody would otherwise follow after this object is
// gone.
PhysicsShape::~PhysicsShape() {
  releaseBody();
  linkTo(nullptr);
}

PhysicsShape::PhysicsShape(const PhysicsShape& other) : PhysicsShape() { *this = other; }

// Lets go of the current body, then joins the other's link, so both objects act on one body
// instead of two. The self-test matters because releaseBody could destroy the very body being
// kept.
PhysicsShape& PhysicsShape::operator=(const PhysicsShape& other) {
  if (this == &other) return *this;
  releaseBody();
  fixtureDef = other.fixtureDef;
  bodyDef = other.bodyDef;
  body = other.body;
  dead = other.dead;
  alive = other.alive;
  density = other.density;
  bounce = other.bounce;
  friction = other.friction;
  events_ = other.events_;
  kinematic_ = other.kinematic_;
  sleepOverlay_ = other.sleepOverlay_;
  image_ = other.image_;
  linkTo(other.link_);
  return *this;
}

// Makes a further copy over an existing body, as event delivery does for the other shape in a
// contact. The link must not be null, and it is read before being moved from.
PhysicsShape PhysicsShape::sharing(std::shared_ptr<PhysicsBodyLink> link) {
  PhysicsShape shape;
  shape.body = link->body;
  shape.events_ = link->events;
  shape.linkTo(std::move(link));
  return shape;
}

// A set already on the link wins over this copy's own, and the result is written back, so
// subscriptions made through different copies land in one set. The tracker's flag is raised
// because the world records no shape events while it is unset.
PhysicsShapeEvents& PhysicsShape::events() {
  if (link_ != nullptr && link_->events != nullptr) events_ = link_->events;
  if (events_ == nullptr) events_ = std::make_shared<PhysicsShapeEvents>();
  if (link_ != nullptr) {
    link_->events = events_;
    if (link_->tracker != nullptr) link_->tracker->shapesHaveEvents_ = true;
  }
  return *events_;
}

// Destroys the body only if this copy is marked alive and is the last such copy on the link.
// Copies not marked alive can come and go without affecting the body.
void PhysicsShape::releaseBody() {
  if (!alive) return;
  if (link_ != nullptr) {
    // A body gone through another copy, or kept by another copy marked alive, stays so.
    if (link_->body == nullptr) return;
    for (const PhysicsShape* copy : link_->copies) {
      if (copy != this && copy->alive) return;
    }
  }
  destroy();
}

// Keeps the link's list of copies in step with link_: this object leaves the old list before
// entering the new one. Taking the pointer by value keeps the link alive even when it is the one
// already held.
void PhysicsShape::linkTo(std::shared_ptr<PhysicsBodyLink> link) {
  if (link_ != nullptr) std::erase(link_->copies, this);
  link_ = std::move(link);
  if (link_ != nullptr) link_->copies.push_back(this);
}

void PhysicsShape::create() {}

// This setter and the next three only store values for createBody to read; fixtures already made
// keep theirs.
void PhysicsShape::setBounce(float newBounce) { bounce = newBounce; }

void PhysicsShape::setDensity(float newDensity) { density = newDensity; }

void PhysicsShape::setFriction(float newFriction) { friction = newFriction; }

void PhysicsShape::setPhysics(float newDensity, float newBounce, float newFriction) {
  density = newDensity;
  bounce = newBounce;
  friction = newFriction;
}

// Reaches only the fixtures the body has now. fixtureDef is untouched, so a body made later starts
// from the filter held there.
void PhysicsShape::setFilterData(b2Filter filter) {
  b2Body* live = getBody();
  if (live == nullptr) return;
  for (b2Fixture* f = live->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    f->SetFilterData(filter);
  }
}

void PhysicsShape::enableGravity(bool enabled) {
  const float scale = enabled ? 1.0f : 0.0f;
  // Stored in the definition too, so a call made before setup still holds for the body it creates.
  bodyDef.gravityScale = scale;
  b2Body* live = getBody();
  if (live == nullptr) return;
  live->SetGravityScale(scale);
  // A body asleep in the air would otherwise ignore gravity until something touched it.
  wakeBody();
}

// Only the definition changes, so this takes effect at the next createBody, as does
// setRotationFriction.
void PhysicsShape::setFixedRotation(bool fixed) { bodyDef.fixedRotation = fixed; }

void PhysicsShape::setRotationFriction(float damping) { bodyDef.angularDamping = damping; }

void PhysicsShape::setPosition(float x, float y) {
  b2Body* live = getBody();
  if (live == nullptr) {
    platform::log(LogLevel::Notice, "- Body is NULL -");
    return;
  }
  const Caller caller{"PhysicsShape", "setPosition"};
  const b2Vec2 position(pixelsToMetres(x), pixelsToMetres(y));
  if (!isWorkablePoint(caller, position, "position")) return;
  if (!isWorldUnlocked(caller, *live->GetWorld())) return;
  // The angle is set to zero as well, so moving a shape also undoes its rotation.
  live->SetTransform(position, 0.0f);
  // An interpolating world would otherwise draw it sweeping across from where it was.
  link_->hasPrevious = false;
  if (live->GetType() != b2_staticBody) live->SetLinearVelocity(b2Vec2(0, 0));
  wakeBody();
}

void PhysicsShape::setPosition(Vec2f positionPx) { setPosition(positionPx.x, positionPx.y); }

// Velocity is in metres per second and is passed on unconverted, unlike positions, which are in
// pixels.
void PhysicsShape::setVelocity(float x, float y) {
  b2Body* live = getBody();
  if (live == nullptr || live->GetType() == b2_staticBody) return;
  const b2Vec2 velocity(x, y);
  if (!isWorkableVelocity({"PhysicsShape", "setVelocity"}, velocity, "velocity")) return;
  if (x * x + y * y > 0) wakeBody();
  // Box2D's setter also restarts the sleep timer for any non-zero velocity; above its sleep
  // tolerance (0.01 m/s) the next step would restart it anyway.
  live->SetLinearVelocity(velocity);
}

void PhysicsShape::setVelocity(Vec2f velocity) { setVelocity(velocity.x, velocity.y); }

void PhysicsShape::setDamping(float f) { setDamping(f, f); }

// Scales the present velocity once per call and sets no lasting damping: a velocity of (2, 4) with
// factors 0.5 and 1 becomes (1, 4).
void PhysicsShape::setDamping(float fx, float fy) {
  b2Body* live = getBody();
  if (live == nullptr || live->GetType() == b2_staticBody) return;
  const Caller caller{"PhysicsShape", "setDamping"};
  if (!isFiniteValue(caller, fx, "damping") || !isFiniteValue(caller, fy, "damping")) return;
  const b2Vec2 v = live->GetLinearVelocity();
  const b2Vec2 scaled(fx * v.x, fy * v.y);
  if (!isWorkableVelocity(caller, scaled, "damped velocity")) return;
  if (scaled.LengthSquared() > 0) wakeBody();
  live->SetLinearVelocity(scaled);
}

// The force acts at the body's origin, so it also turns a body whose centre of mass lies
// elsewhere.
void PhysicsShape::addForce(Vec2f force, float scale) {
  b2Body* live = getBody();
  if (live == nullptr || live->GetType() != b2_dynamicBody) return;
  const b2Vec2 scaled(force.x * scale, force.y * scale);
  if (!isWorkableForce({"PhysicsShape", "addForce"}, *live, scaled, live->GetPosition())) return;
  // ApplyForce wakes only a sleeping body, so an awake one keeps its timer.
  live->ApplyForce(scaled, live->GetPosition(), true);
}

// The units differ: the impulse is converted from pixels, while the point is already a world
// position in metres.
void PhysicsShape::addImpulseForce(Vec2f impulsePx, Vec2f pointM) {
  b2Body* live = getBody();
  if (live == nullptr || live->GetType() != b2_dynamicBody) return;
  const Caller caller{"PhysicsShape", "addImpulseForce"};
  const b2Vec2 impulse(pixelsToMetres(impulsePx.x), pixelsToMetres(impulsePx.y));
  const b2Vec2 point(pointM.x, pointM.y);
  if (!isWorkablePoint(caller, point, "point") ||
      !isWorkableImpulse(caller, *live, impulse, point)) {
    return;
  }
  live->ApplyLinearImpulse(impulse, point, true);
}

void PhysicsShape::addRepulsionForce(Vec2f pointPx, float threshold, float strength) {
  b2Body* live = getBody();
  if (live == nullptr) return;
  const Caller caller{"PhysicsShape", "addRepulsionForce"};
  const b2Vec2 point = pixelsToMetres(pointPx);
  if (!isWorkablePoint(caller, point, "point")) return;
  const b2Vec2 origin = live->GetPosition();
  const b2Vec2 d = point - origin;
  // The threshold is a squared distance in square metres.
  if (!(threshold > d.x * d.x + d.y * d.y)) return;
  if (live->GetType() != b2_dynamicBody) return;
  // The vector d runs from the body to the point, so a positive strength pushes away, and harder
  // the farther the point is. With d at (3, 4) and strength 2 the push is (-6, -8), reached only
  // if the threshold exceeds 25.
  const b2Vec2 push(-d.x * strength, -d.y * strength);
  if (!isWorkableForce(caller, *live, push, live->GetWorldCenter())) return;
  live->ApplyForceToCenter(push, true);
}

void PhysicsShape::destroy() {
  if (!isBody()) {
    platform::log(LogLevel::Notice, NO_WORLD);
    return;
  }
  if (link_->isGround) {
    logRefusal({"PhysicsShape", "destroy"}, "the world's ground cannot be destroyed");
    return;
  }
  b2Body* live = link_->body;
  b2World* world = live->GetWorld();
  if (world == nullptr) {
    platform::log(LogLevel::Notice, NO_WORLD);
    return;
  }
  if (link_->tracker != nullptr) {
    // Now, or once the step or the destruction in progress is over.
    link_->tracker->destroy(*link_);
  } else {
    // A world that no PhysicsWorld made cannot defer.
    if (!isWorldUnlocked({"PhysicsShape", "destroy"}, *world)) return;
    // Cleared first because DestroyBody reports ended contacts to the world's listener, and a copy
    // asked for its body from there must get null.
    link_->body = nullptr;
    world->DestroyBody(live);
  }
  // The early returns above skip these lines, so a refused destroy leaves this copy's state as it
  // was.
  body = nullptr;
  dead = true;
  alive = false;
}

void PhysicsShape::update() {}

void PhysicsShape::draw() {}

Vec2f PhysicsShape::getPosition() const {
  const b2Body* live = getBody();
  if (live == nullptr) return {0, 0};
  return metresToPixels(live->GetPosition());
}

float PhysicsShape::getRotation() const {
  const b2Body* live = getBody();
  if (live == nullptr) return 0;
  return platform::radToDeg(live->GetAngle());
}

// Logs an error when there is no body; callers that accept a missing one test getBody instead.
bool PhysicsShape::isBody() const {
  if (getBody() != nullptr) return true;
  platform::log(LogLevel::Error, NO_BODY);
  return false;
}

// Reads the link and not the body field, so clearing the link's pointer is seen by all copies at
// once.
b2Body* PhysicsShape::getBody() const { return link_ == nullptr ? nullptr : link_->body; }

bool PhysicsShape::isSleeping() const {
  if (!isBody()) {
    platform::log(LogLevel::Error, NO_BODY);
    return false;
  }
  const b2Body* live = getBody();
  // Box2D keeps no awake flag on static bodies; they are never reported as asleep.
  if (live->GetType() == b2_staticBody) return false;
  return !live->IsAwake();
}

// Makes the body with one fixture per shape, all of the same material. The world must not be null.
// Refusals come before CreateBody, so they leave the stored definitions and the current link
// unchanged.
bool PhysicsShape::createBody(std::string_view className, b2World* world, b2Vec2 positionM,
                              std::initializer_list<const b2Shape*> shapes, bool alwaysStatic) {
  const Caller caller{className, "setup"};
  PhysicsJointTracker* tracker = PhysicsJointTracker::of(world);
  if (!isWorldOpen(caller, *world, tracker)) return false;

  b2BodyDef def = bodyDef;
  // Zero density means a static body, any other a dynamic one. A kinematic shape overrides both on
  // the next line, yet the type its material calls for is kept on the link.
  const b2BodyType materialType = alwaysStatic || density == 0 ? b2_staticBody : b2_dynamicBody;
  def.type = kinematic_ ? b2_kinematicBody : materialType;
  def.position = positionM;
  b2FixtureDef fixture = fixtureDef;
  fixture.density = alwaysStatic ? 0 : density;
  fixture.friction = friction;
  fixture.restitution = bounce;
  if (!isWorkableBodyDef(caller, def) || !isWorkableMaterial(caller, fixture)) return false;

  b2Body* made = world->CreateBody(&def);
  for (const b2Shape* shape : shapes) {
    fixture.shape = shape;
    made->CreateFixture(&fixture);
  }
  // Box2D has copied the shapes; the caller's end with its setup.
  fixture.shape = nullptr;
  bodyDef = def;
  fixtureDef = fixture;

  // Events asked for through a copy live on the old link only; the new body keeps them too.
  if (events_ == nullptr && link_ != nullptr) events_ = link_->events;
  linkTo(tracker != nullptr ? tracker->follow(made)
                            : std::make_shared<PhysicsBodyLink>(made, nullptr));
  link_->materialType = materialType;
  link_->events = events_;
  if (events_ != nullptr && tracker != nullptr) tracker->shapesHaveEvents_ = true;
  body = made;
  return true;
}

// On false nothing has been pushed, so endBodyDrawing must not follow.
bool PhysicsShape::pushBodyTransform() const {
  if (!isBody()) return false;
  platform::pushMatrix();
  const Vec2f position = getDrawPosition();
  platform::translate(position.x, position.y, 0);
  platform::rotate(getDrawRotation(), 0, 0, 1);
  return true;
}

void PhysicsShape::setColorOfBody(platform::Color color) { platform::setColor(color); }

// The style is pushed even when the answer is false, so the pop in endBodyDrawing is owed either
// way.
bool PhysicsShape::beginSleepOverlay() const {
  platform::pushStyle();
  platform::enableAlphaBlending();
  if (!sleepOverlay_ || !isSleeping()) return false;
  platform::setColor(platform::Color(255), 100);
  return true;
}

void PhysicsShape::endBodyDrawing() {
  platform::popStyle();
  platform::popMatrix();
}

// Finds the corners' bounding box to place an image: corners from (-20, -10) to (20, 10) give top
// left (-20, -10) and size (40, 20). The lambda copies the span but not the points, so these must
// outlive the drawing.
void PhysicsShape::drawFilled(std::span<const Vec2f> cornersPx, platform::Color color) const {
  Vec2f low = cornersPx.empty() ? Vec2f{0, 0} : cornersPx.front();
  Vec2f high = low;
  for (const Vec2f corner : cornersPx) {
    low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
    high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
  }
  drawBodyOrImage(color, low, {high.x - low.x, high.y - low.y},
                  [cornersPx] { platform::polygon(cornersPx); });
}

void PhysicsShape::drawImageOfBody(Vec2f topLeftPx, Vec2f sizePx) const {
  platform::pushStyle();
  platform::setColor(255);
  platform::drawImage(image_, topLeftPx.x, topLeftPx.y, sizePx.x, sizePx.y);
  platform::popStyle();
}

void PhysicsShape::wakeBody() { wakeIfAsleep(getBody()); }
