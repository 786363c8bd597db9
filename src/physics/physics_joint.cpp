// Joints in pixels over Box2D's joints, and the record that tells them when they have gone.
#include "ballpit/physics/physics_joint.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/log.h"
#include "wake.h"

using platform::LogLevel;
using platform::Vec2f;

/// What every copy of a PhysicsJoint shares with its world's tracker. While `joint` is set the
/// joint is alive and `tracker` is attached to its world; the tracker clears `joint` when the
/// joint goes.
struct PhysicsJointLink {
  b2Joint* joint = nullptr;
  PhysicsJointTracker* tracker = nullptr;
};

namespace {

constexpr std::string_view NO_JOINT = "- joint is not defined -";

/// The first of the attached trackers, which list the others through nextAttached_. A plain
/// pointer, so that it is still there when a world in static storage goes.
constinit PhysicsJointTracker* firstAttached = nullptr;

void logProblem(LogLevel level, std::string_view operation, std::string_view problem) {
  std::string message = "PhysicsJoint :: ";
  message.append(operation).append(" : ").append(problem);
  platform::log(level, message);
}

/// The joint behind `link`, or null after logging that it has gone.
b2Joint* liveJoint(const PhysicsJointLink* link, std::string_view operation) {
  if (link != nullptr && link->joint != nullptr) return link->joint;
  logProblem(LogLevel::Error, operation, NO_JOINT);
  return nullptr;
}

/// The distance joint behind `link`, or null after logging why there is none.
b2DistanceJoint* liveDistanceJoint(const PhysicsJointLink* link, std::string_view operation) {
  b2Joint* joint = liveJoint(link, operation);
  if (joint == nullptr) return nullptr;
  if (joint->GetType() != e_distanceJoint) {
    logProblem(LogLevel::Error, operation, "- not a distance joint -");
    return nullptr;
  }
  return static_cast<b2DistanceJoint*>(joint);
}

/// The tracker to join a's and b's bodies in `world` with, or null after logging why not.
PhysicsJointTracker* trackerToJoin(b2World* world, const PhysicsShape& a, const PhysicsShape& b,
                                   std::string_view operation) {
  if (world == nullptr) {
    logProblem(LogLevel::Notice, operation, "- must have a valid world -");
    return nullptr;
  }
  if (a.body == nullptr || b.body == nullptr) {
    logProblem(LogLevel::Error, operation, "- body is not defined -");
    return nullptr;
  }
  PhysicsJointTracker* tracker = PhysicsJointTracker::of(world);
  if (tracker == nullptr) {
    logProblem(LogLevel::Error, operation, "- world is not a PhysicsWorld's -");
    return nullptr;
  }
  if (a.body->GetWorld() != world || b.body->GetWorld() != world) {
    logProblem(LogLevel::Error, operation, "- shapes are in another world -");
    return nullptr;
  }
  // Box2D would list the joint twice on the one body, and free it twice with the body.
  if (a.body == b.body) {
    logProblem(LogLevel::Error, operation, "- shapes are the same body -");
    return nullptr;
  }
  if (world->IsLocked()) {
    logProblem(LogLevel::Notice, operation, "- world is locked -");
    return nullptr;
  }
  return tracker;
}

}  // namespace

PhysicsJointTracker::~PhysicsJointTracker() { detach(); }

void PhysicsJointTracker::attach(b2World* world) {
  detach();
  if (world == nullptr) return;
  world_ = world;
  world_->SetDestructionListener(this);
  nextAttached_ = firstAttached;
  firstAttached = this;
}

void PhysicsJointTracker::detach() {
  if (world_ == nullptr) return;
  for (auto& [joint, link] : links_) link->joint = nullptr;
  links_.clear();
  world_ = nullptr;
  ground_ = nullptr;
  for (PhysicsJointTracker** at = &firstAttached; *at != nullptr; at = &(*at)->nextAttached_) {
    if (*at == this) {
      *at = nextAttached_;
      break;
    }
  }
  nextAttached_ = nullptr;
}

PhysicsJointTracker* PhysicsJointTracker::of(const b2World* world) {
  if (world == nullptr) return nullptr;
  for (PhysicsJointTracker* t = firstAttached; t != nullptr; t = t->nextAttached_) {
    if (t->world_ == world) return t;
  }
  return nullptr;
}

b2Body* PhysicsJointTracker::ground() {
  if (world_ == nullptr) return nullptr;
  if (ground_ == nullptr && !world_->IsLocked()) {
    const b2BodyDef staticAtOrigin;
    ground_ = world_->CreateBody(&staticAtOrigin);
  }
  return ground_;
}

void PhysicsJointTracker::SayGoodbye(b2Joint* joint) {
  const auto found = links_.find(joint);
  if (found == links_.end()) return;
  found->second->joint = nullptr;
  links_.erase(found);
}

void PhysicsJointTracker::SayGoodbye(b2Fixture*) {}

std::shared_ptr<PhysicsJointLink> PhysicsJointTracker::create(const b2JointDef& def) {
  b2Joint* joint = world_->CreateJoint(&def);
  if (joint == nullptr) return nullptr;
  auto link = std::make_shared<PhysicsJointLink>(PhysicsJointLink{joint, this});
  links_.emplace(joint, link);
  return link;
}

void PhysicsJointTracker::destroy(PhysicsJointLink& link) {
  b2Joint* joint = link.joint;
  link.joint = nullptr;
  links_.erase(joint);
  // b2World::DestroyJoint says no goodbye: the link is cleared here instead.
  world_->DestroyJoint(joint);
}

void PhysicsJoint::setupDistance(b2World* world, const PhysicsShape& a, const PhysicsShape& b,
                                 Vec2f anchorAPx, Vec2f anchorBPx, float frequencyHz,
                                 float dampingRatio) {
  PhysicsJointTracker* tracker = trackerToJoin(world, a, b, "setupDistance");
  if (tracker == nullptr) return;
  b2DistanceJointDef def;
  // Sets the length to the anchors' distance, and both limits to it: a rod.
  def.Initialize(a.body, b.body, pixelsToMetres(anchorAPx), pixelsToMetres(anchorBPx));
  if (frequencyHz > 0) {
    // Limits apart let the spring act between them; Box2D's defaults leave it free.
    const b2DistanceJointDef unlimited;
    def.minLength = unlimited.minLength;
    def.maxLength = unlimited.maxLength;
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, a.body, b.body);
  }
  make(*tracker, def);
}

void PhysicsJoint::setupRevolute(b2World* world, const PhysicsShape& a, const PhysicsShape& b,
                                 Vec2f anchorPx) {
  PhysicsJointTracker* tracker = trackerToJoin(world, a, b, "setupRevolute");
  if (tracker == nullptr) return;
  b2RevoluteJointDef def;
  def.Initialize(a.body, b.body, pixelsToMetres(anchorPx));
  make(*tracker, def);
}

void PhysicsJoint::make(PhysicsJointTracker& tracker, const b2JointDef& def) {
  if (auto link = tracker.create(def)) link_ = std::move(link);
}

bool PhysicsJoint::isJoint() const { return link_ != nullptr && link_->joint != nullptr; }

float PhysicsJoint::getLength() const {
  const b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "getLength");
  if (joint == nullptr) return 0;
  return metresToPixels(joint->GetLength());
}

void PhysicsJoint::setLength(float lengthPx) {
  b2DistanceJoint* joint = liveDistanceJoint(link_.get(), "setLength");
  if (joint == nullptr) return;
  const float length = pixelsToMetres(lengthPx);
  if (joint->GetMinLength() == joint->GetMaxLength()) {
    // A rod holds at its limits, which are its length. Each limit is clamped against the
    // other, so the one on the side of the change moves first.
    if (length > joint->GetMaxLength()) {
      joint->SetMaxLength(length);
      joint->SetMinLength(length);
    } else {
      joint->SetMinLength(length);
      joint->SetMaxLength(length);
    }
  }
  joint->SetLength(length);
  for (b2Body* body : {joint->GetBodyA(), joint->GetBodyB()}) wakeIfAsleep(body);
}

Vec2f PhysicsJoint::getAnchorA() const {
  const b2Joint* joint = liveJoint(link_.get(), "getAnchorA");
  return joint == nullptr ? Vec2f{} : metresToPixels(joint->GetAnchorA());
}

Vec2f PhysicsJoint::getAnchorB() const {
  const b2Joint* joint = liveJoint(link_.get(), "getAnchorB");
  return joint == nullptr ? Vec2f{} : metresToPixels(joint->GetAnchorB());
}

void PhysicsJoint::destroy() {
  b2Joint* joint = liveJoint(link_.get(), "destroy");
  if (joint == nullptr) return;
  if (joint->GetBodyA()->GetWorld()->IsLocked()) {
    logProblem(LogLevel::Notice, "destroy", "- world is locked -");
    return;
  }
  link_->tracker->destroy(*link_);
}

void PhysicsJoint::draw() const {
  const b2Joint* joint = liveJoint(link_.get(), "draw");
  if (joint == nullptr) return;
  platform::pushStyle();
  platform::enableAlphaBlending();
  platform::setColor(color);
  platform::line(metresToPixels(joint->GetAnchorA()), metresToPixels(joint->GetAnchorB()));
  platform::popStyle();
}

b2Joint* PhysicsJoint::getJoint() const { return link_ == nullptr ? nullptr : link_->joint; }
