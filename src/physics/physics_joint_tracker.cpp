// Each world's record of its shapes' bodies and its joints, and their deferred destruction.
#include "ballpit/physics/physics_joint_tracker.h"

#include <algorithm>

#include "ballpit/physics/physics_world.h"
#include "links.h"

PhysicsBodyLink::~PhysicsBodyLink() {
  if (tracker != nullptr) tracker->forget(*this);
}

PhysicsJointTracker::~PhysicsJointTracker() { detach(); }

void PhysicsJointTracker::attach(b2World* world) {
  detach();
  if (world == nullptr) return;
  world_ = world;
  world_->SetDestructionListener(this);
  shapesHaveEvents_ = false;
}

void PhysicsJointTracker::detach() {
  if (world_ == nullptr) return;
  letGoOfAll();
  deferredJoints_.clear();
  deferredBodies_.clear();
  world_ = nullptr;
}

void PhysicsJointTracker::letGoOfAll() {
  for (auto& [joint, link] : joints_) link->joint = nullptr;
  joints_.clear();
  for (auto& [body, link] : bodies_) {
    link->body = nullptr;
    link->tracker = nullptr;
  }
  bodies_.clear();
  adopted_.clear();
  if (ground_ != nullptr) {
    ground_->body = nullptr;
    ground_->tracker = nullptr;
    ground_.reset();
  }
}

PhysicsJointTracker* PhysicsJointTracker::of(const b2World* world) {
  if (world == nullptr) return nullptr;
  // Box2D keeps no way back from a world to its destruction listener, but every PhysicsWorld
  // is its own world's contact listener.
  auto* owner = dynamic_cast<PhysicsWorld*>(world->GetContactManager().m_contactListener);
  if (owner == nullptr || owner->joints.world_ != world) return nullptr;
  return &owner->joints;
}

std::shared_ptr<PhysicsBodyLink> PhysicsJointTracker::groundLink() {
  if (world_ == nullptr) return nullptr;
  if (ground_ == nullptr && !isBusy()) {
    const b2BodyDef staticAtOrigin;
    // Not followed in bodies_: it has no fixtures, so Box2D would never say goodbye to it.
    ground_ = std::make_shared<PhysicsBodyLink>(world_->CreateBody(&staticAtOrigin), this, true);
    ground_->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(ground_.get());
  }
  return ground_;
}

b2Body* PhysicsJointTracker::ground() {
  const auto link = groundLink();
  return link == nullptr ? nullptr : link->body;
}

bool PhysicsJointTracker::isBusy() const {
  return world_ != nullptr && (world_->IsLocked() || destroying_);
}

void PhysicsJointTracker::SayGoodbye(b2Joint* joint) {
  std::erase(deferredJoints_, joint);
  const auto found = joints_.find(joint);
  if (found == joints_.end()) return;
  found->second->joint = nullptr;
  joints_.erase(found);
}

void PhysicsJointTracker::SayGoodbye(b2Fixture* fixture) {
  b2Body* body = fixture->GetBody();
  // A body waiting to be destroyed that goes some other way first must not go twice.
  std::erase_if(deferredBodies_, [body](const DeferredBody& d) { return d.body == body; });
  const auto found = bodies_.find(body);
  if (found == bodies_.end()) return;
  found->second->body = nullptr;
  found->second->tracker = nullptr;
  bodies_.erase(found);
  adopted_.erase(body);
}

std::shared_ptr<PhysicsJointLink> PhysicsJointTracker::create(const b2JointDef& def,
                                                              JointKind kind) {
  b2Joint* joint = world_->CreateJoint(&def);
  if (joint == nullptr) return nullptr;
  auto link = std::make_shared<PhysicsJointLink>(PhysicsJointLink{joint, this, kind});
  joints_.emplace(joint, link);
  return link;
}

void PhysicsJointTracker::destroy(PhysicsJointLink& link) {
  b2Joint* joint = link.joint;
  link.joint = nullptr;
  joints_.erase(joint);
  if (isBusy()) {
    deferredJoints_.push_back(joint);
    return;
  }
  // b2World::DestroyJoint says no goodbye and raises no event: the link is cleared above.
  world_->DestroyJoint(joint);
}

std::shared_ptr<PhysicsBodyLink> PhysicsJointTracker::follow(b2Body* body) {
  auto link = std::make_shared<PhysicsBodyLink>(body, this);
  bodies_[body] = link.get();
  // The way back from a body, and so from a contact or a query, to its shape.
  body->GetUserData().pointer = reinterpret_cast<uintptr_t>(link.get());
  return link;
}

void PhysicsJointTracker::forget(const PhysicsBodyLink& link) {
  if (link.body == nullptr) return;
  bodies_.erase(link.body);
  link.body->GetUserData().pointer = 0;
}

std::shared_ptr<PhysicsBodyLink> PhysicsJointTracker::linkOf(b2Body* body) {
  if (auto* link = reinterpret_cast<PhysicsBodyLink*>(body->GetUserData().pointer)) {
    return link->shared_from_this();
  }
  // A body that no shape holds any more (the walls, a body made through Box2D, a shape whose
  // copies have all gone) is given a link of its own, kept while the body lives: the walls'
  // contacts name them in every step.
  auto link = follow(body);
  adopted_.emplace(body, link);
  return link;
}

void PhysicsJointTracker::destroy(PhysicsBodyLink& link) {
  b2Body* body = link.body;
  bodies_.erase(body);
  // The caller's copy holds the link on.
  adopted_.erase(body);
  link.body = nullptr;
  link.tracker = nullptr;
  if (isBusy()) {
    deferredBodies_.push_back({body, link.shared_from_this()});
    return;
  }
  destroyNow(body);
  destroyDeferred();
}

void PhysicsJointTracker::destroyNow(b2Body* body) {
  // Box2D raises the end of every touching contact while it takes the body apart; a body
  // destroyed from there would pull the contact being ended out from under it.
  destroying_ = true;
  world_->DestroyBody(body);
  destroying_ = false;
}

void PhysicsJointTracker::destroyDeferred() {
  while (!isBusy() && (!deferredJoints_.empty() || !deferredBodies_.empty())) {
    if (!deferredJoints_.empty()) {
      b2Joint* joint = deferredJoints_.back();
      deferredJoints_.pop_back();
      world_->DestroyJoint(joint);
      continue;
    }
    // The link outlives the destruction: Box2D's contact events there still read it.
    const DeferredBody deferred = std::move(deferredBodies_.back());
    deferredBodies_.pop_back();
    destroyNow(deferred.body);
  }
}
