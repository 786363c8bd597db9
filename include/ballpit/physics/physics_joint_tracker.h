// Each world's record of the bodies and joints made in it through the physics layer: what
// tells every copy of a shape or a joint that it has gone, and what defers their destruction
// while Box2D cannot take it.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

struct PhysicsBodyLink;
struct PhysicsJointLink;
enum class JointKind;

/// One world's record of the bodies of shapes (PhysicsShape) and the joints (PhysicsJoint,
/// PhysicsDrag) made through this layer, and the ground the joints can hang on. PhysicsWorld
/// owns one and attaches it to every world it makes, which is what lets their copies know
/// that they have gone:
/// - Box2D calls `SayGoodbye` when a joint goes because a body it joins is destroyed, and for
///   each fixture of a body that is destroyed, by this layer or directly through Box2D;
/// - `detach`, called by PhysicsWorld just before it frees its world (on destruction or a
///   second `init`), does the same for every body and joint still in the world.
/// It also keeps Box2D from being asked to destroy anything while it cannot: inside a step,
/// and inside the contact events that destroying a body raises, a destruction waits until
/// that is over (`destroyDeferred`). A world freed any other way (say, by resetting
/// PhysicsWorld::world) leaves the copies pointing at freed memory. Not copyable. Main thread
/// only.
class PhysicsJointTracker : public b2DestructionListener {
 public:
  PhysicsJointTracker() = default;
  /// Detaches, if its owner has not.
  ~PhysicsJointTracker() override;
  PhysicsJointTracker(const PhysicsJointTracker&) = delete;
  PhysicsJointTracker& operator=(const PhysicsJointTracker&) = delete;

  /// Detaches from any earlier world, then follows `world` as its destruction listener.
  void attach(b2World* world);
  /// Lets go of the world when it is about to be freed: every body and joint followed reads
  /// as gone on every copy, what was deferred is dropped (it goes with the world), and the
  /// ground is forgotten. Touches nothing of the world, which stays pointed at this tracker
  /// as its listener until it is freed. Does nothing when not attached.
  void detach();
  /// The tracker attached to `world`, or null (for a world that no PhysicsWorld made, or null).
  /// Found through the world's contact listener, which is the PhysicsWorld that made it.
  static PhysicsJointTracker* of(const b2World* world);
  /// The ground of the attached world: a static body at the origin without fixtures, made on
  /// the first call and kept until `detach`, so that anchors given in window pixels are points
  /// on it. It collides with nothing, and the layer will not destroy it. Null when not
  /// attached, or when the world cannot make a body now (see `isBusy`) and has no ground yet.
  b2Body* ground();

  /// Whether the world cannot take a new body or joint, nor destroy one, now: it is inside a
  /// step, or this tracker is destroying a body and Box2D is raising its contact events.
  bool isBusy() const;
  /// Destroys what was deferred while the world was busy, joints first, then bodies; what
  /// their contact events destroy goes too. Does nothing while busy. PhysicsWorld::update
  /// calls it after every step.
  void destroyDeferred();

  /// Box2D's call when `joint` goes with a body it joins: its copies read as gone from then
  /// on. Joints made directly through Box2D are not followed and pass unnoticed.
  void SayGoodbye(b2Joint* joint) override;
  /// Box2D's call for each fixture of a body it destroys: the body's copies read as gone.
  void SayGoodbye(b2Fixture* fixture) override;

 private:
  friend class PhysicsJoint;
  friend class PhysicsShape;
  friend class PhysicsWorld;
  friend struct PhysicsBodyLink;

  /// Makes the joint in the attached world and follows it as a joint of `kind`; null (and
  /// nothing made) when Box2D refuses.
  std::shared_ptr<PhysicsJointLink> create(const b2JointDef& def, JointKind kind);
  /// Destroys a followed joint, now or once the world is no longer busy; its copies read as
  /// gone at once.
  void destroy(PhysicsJointLink& link);
  /// The link that every copy of a shape over `body`, just made in the attached world, shares.
  std::shared_ptr<PhysicsBodyLink> follow(b2Body* body);
  /// Stops following the link's body, whose last copy has gone; the body stays in the world.
  void forget(const PhysicsBodyLink& link);
  /// The link of a body in the attached world: the one its shapes share, or a new one (a
  /// body that no shape holds, or that was made through Box2D). The layer owns every body's
  /// user data: a body made through Box2D must leave it 0.
  std::shared_ptr<PhysicsBodyLink> linkOf(b2Body* body);
  /// Destroys a followed body, now or once the world is no longer busy; its copies read as
  /// gone at once.
  void destroy(PhysicsBodyLink& link);
  /// The link shared by every shape over the ground; null when there is no ground.
  std::shared_ptr<PhysicsBodyLink> groundLink();
  /// Destroys `body` with Box2D, deferring what its contact events destroy.
  void destroyNow(b2Body* body);
  /// Clears the links of every followed body and joint.
  void letGoOfAll();

  b2World* world_ = nullptr;
  std::shared_ptr<PhysicsBodyLink> ground_;
  /// Every joint followed, with the link its copies share.
  std::unordered_map<b2Joint*, std::shared_ptr<PhysicsJointLink>> joints_;
  /// Every body followed, with the link its copies share (the link removes itself when its
  /// last copy goes).
  std::unordered_map<b2Body*, PhysicsBodyLink*> bodies_;
  /// The links `linkOf` gave bodies that no shape held, kept until the body goes.
  std::unordered_map<b2Body*, std::shared_ptr<PhysicsBodyLink>> adopted_;
  /// Destroyed while the world was busy; no copy refers to them any more.
  std::vector<b2Joint*> deferredJoints_;
  /// A body waits with its link, which its user data points at until Box2D frees it: its
  /// contacts and the queries still find it there after its last copy has gone.
  struct DeferredBody {
    b2Body* body;
    std::shared_ptr<PhysicsBodyLink> link;
  };
  std::vector<DeferredBody> deferredBodies_;
  /// Set while this tracker has Box2D destroy a body.
  bool destroying_ = false;
  /// Set once a shape in the attached world has events (PhysicsShape::events): until then the
  /// contacts of a step need not be looked at for them.
  bool shapesHaveEvents_ = false;
  /// Set by PhysicsWorld::advance: whether shapes draw between their last two poses, and where.
  bool interpolating_ = false;
  float drawFraction_ = 1;
};
