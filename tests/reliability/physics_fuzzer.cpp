// The physics layer's fuzz target: each input is a sequence of calls on every class of the
// layer (physics_fuzz_input.h says how bytes become calls), with the real Box2D world checked
// against a model after every call. A broken check aborts, so the fuzzer keeps the input.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_contact.h"
#include "ballpit/physics/physics_drag.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_shape.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/log.h"
#include "ballpit/platform/random.h"
#include "ballpit/testing/recording_backend.h"
#include "fuzz_target.h"
#include "physics_fuzz_input.h"

namespace reliability {
namespace {

using platform::Vec2f;

// Shape slots 0-3 hold circles, 4-7 rectangles, 8-11 polygons and 12-15 edges, a few objects
// of the slot's kind in each; joint slots hold a few joints.
enum class Kind { Circle, Rect, Polygon, Edge };
constexpr std::size_t SLOTS_PER_KIND = 4;
constexpr std::size_t SHAPE_SLOTS = 4 * SLOTS_PER_KIND;
constexpr std::size_t JOINT_SLOTS = 8;
constexpr std::size_t MAX_COPIES = 4;
constexpr std::size_t MAX_POINTS = 9;  // one more than a polygon may have

// Bounds on one input's work, so that each runs in milliseconds.
constexpr int MAX_BODIES = 48;
constexpr std::size_t MAX_STEPS = 1024;
constexpr std::size_t MAX_SUBSCRIBERS = 4;
constexpr std::size_t MAX_EVENT_CALLS = 256;
// A call made from an event may raise another (a destroy ends the body's contacts): depth 2
// is a call from an event raised by a call from an event.
constexpr std::size_t MAX_DEPTH = 2;

// The caps an input may give PhysicsWorld::advance: refused ones, small ones and no cap.
constexpr int STEP_CAPS[] = {INT_MIN, -1, 0, 1, 2, 3, 5, 8, 32, INT_MAX};

const platform::FrameSetup FRAME{1024, 768, 1024, 768};

struct Counts {
  std::size_t inputs = 0;
  std::size_t calls = 0;
  std::size_t eventCalls = 0;
  std::size_t steps = 0;
  std::size_t bodiesMade = 0;
  std::size_t jointsMade = 0;
};

// Only inputs that passed every check.
Counts g_counts;

Kind kindOf(std::size_t slot) { return static_cast<Kind>(slot / SLOTS_PER_KIND); }

template <class Shape>
std::unique_ptr<PhysicsShape> copyAs(const PhysicsShape* original) {
  if (original == nullptr) return std::make_unique<Shape>();
  return std::make_unique<Shape>(static_cast<const Shape&>(*original));
}

// A copy of `original`, of the slot's kind, or a fresh shape when it is null.
std::unique_ptr<PhysicsShape> newShape(Kind kind, const PhysicsShape* original) {
  switch (kind) {
    case Kind::Circle: return copyAs<PhysicsCircle>(original);
    case Kind::Rect: return copyAs<PhysicsRect>(original);
    case Kind::Polygon: return copyAs<PhysicsPolygon>(original);
    case Kind::Edge: return copyAs<PhysicsEdge>(original);
  }
  std::abort();
}

template <class Shape>
void assignAs(PhysicsShape& to, const PhysicsShape& from) {
  static_cast<Shape&>(to) = static_cast<const Shape&>(from);
}

void assignOfKind(Kind kind, PhysicsShape& to, const PhysicsShape& from) {
  switch (kind) {
    case Kind::Circle: return assignAs<PhysicsCircle>(to, from);
    case Kind::Rect: return assignAs<PhysicsRect>(to, from);
    case Kind::Polygon: return assignAs<PhysicsPolygon>(to, from);
    case Kind::Edge: return assignAs<PhysicsEdge>(to, from);
  }
}

// A copy of `shape`, without `alive`, that outlives what happens to it and so tells whether
// its body went.
PhysicsShape witnessOf(const PhysicsShape& shape) {
  PhysicsShape witness = shape;
  witness.alive = false;
  return witness;
}

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool finite(Vec2f v) { return std::isfinite(v.x) && std::isfinite(v.y); }

const char* nameOf(b2BodyType type) {
  switch (type) {
    case b2_staticBody: return "static";
    case b2_kinematicBody: return "kinematic";
    case b2_dynamicBody: return "dynamic";
  }
  return "?";
}

bool finite(const b2Body& body) {
  return finite(body.GetPosition()) && std::isfinite(body.GetAngle()) &&
         finite(body.GetLinearVelocity()) && std::isfinite(body.GetAngularVelocity());
}

// A shape object and its lineage: the set-up whose body it shares. A copy takes the lineage
// of its original, a set-up that makes a body starts a new one, and a fresh object has one of
// its own. Objects of one lineage are copies of one another.
struct HeldShape {
  std::unique_ptr<PhysicsShape> shape;
  std::size_t lineage;
  // What setKinematic last set on this object (copies and assignments carry it over).
  bool kinematic = false;
};

// What the model says of one lineage: whether its objects share a body link (a set-up made
// one), the kind its material chose, and the kind its body should have now.
struct Lineage {
  bool linked = false;
  b2BodyType material = b2_staticBody;
  b2BodyType kind = b2_staticBody;
};

// A copy of a joint a set-up made, and its world: whether the joint is still in the world.
struct JointWitness {
  PhysicsJoint joint;
  const b2World* world;
};

using ShapeSlot = std::vector<HeldShape>;
using JointSlot = std::vector<std::unique_ptr<PhysicsJoint>>;

// What the model says of one world: the bodies it should hold, and whether one of them is the
// ground its PhysicsWorld made.
struct WorldModel {
  int bodies = 0;
  bool groundMade = false;
};

// One input's worlds, its objects and the model they are checked against. The input's own
// world is made by its calls, stepped and its contact events subscribed to; beside it, for
// calls across worlds, another PhysicsWorld and a b2World that no PhysicsWorld made. The
// canvas is current while it lives. Slots hold their objects by pointer: a call made from an
// event may add a shape to an empty slot while an outer call still holds one of another's.
class PhysicsSession {
 public:
  // With `trace` set, every call is printed there as it is read.
  explicit PhysicsSession(std::FILE* trace) : trace_(trace) {
    otherWorld_.init();
    platform::setCurrentCanvas(&canvas_);
  }
  ~PhysicsSession();
  PhysicsSession(const PhysicsSession&) = delete;
  PhysicsSession& operator=(const PhysicsSession&) = delete;

  // Runs every call of the input, checking after each one.
  void run(std::span<const std::uint8_t> bytes);

  Counts counts;

 private:
  struct Op {
    std::string_view name;
    void (PhysicsSession::*call)(PhysicsFuzzInput&);
  };
  struct ShapeAt {
    std::size_t slot;
    std::size_t copy;
    HeldShape& held;
    PhysicsShape& shape() const { return *held.shape; }
  };
  struct JointAt {
    std::size_t slot;
    std::size_t copy;
    PhysicsJoint& joint;
  };
  // The bodies of the contact an event was raised for, read while its fixtures were valid.
  struct Touching {
    const b2Body* a = nullptr;
    const b2Body* b = nullptr;
  };

  static const Op OPS[];
  static const std::size_t OP_COUNT;
  // What a contact event's subscriber may do: make, destroy and move shapes and joints.
  static const Op EVENT_OPS[];
  static const std::size_t EVENT_OP_COUNT;

  void call(std::span<const Op> ops, PhysicsFuzzInput& in);
  void runScript(std::span<const std::uint8_t> script, std::span<const Op> ops,
                 std::string_view event, Touching touching, bool insideWorldEvent);
  void checkOrAbort() const;
  std::string problems() const;
  std::string jointProblems() const;
  std::string placeOf(const HeldShape& held) const;
  // Whether a destruction may be waiting: some call in progress came from a world's contact
  // event, raised inside a step or a body's destruction.
  bool mayDefer() const;
  // Notes a reading that a finite world cannot give.
  void misread(const std::string& what);

  ShapeAt shapeIn(std::size_t slot, PhysicsFuzzInput& in);
  ShapeAt pickShape(PhysicsFuzzInput& in) { return shapeIn(in.pick("slot", SHAPE_SLOTS), in); }
  ShapeAt pickShapeOf(Kind kind, PhysicsFuzzInput& in);
  JointAt pickJoint(PhysicsFuzzInput& in);
  b2World* pickWorld(PhysicsFuzzInput& in);
  PhysicsWorld& pickPhysicsWorld(PhysicsFuzzInput& in);
  const PhysicsShape& jointEnd(PhysicsFuzzInput& in);
  PhysicsShape& askGround(PhysicsWorld& world);
  WorldModel& modelOf(const b2World* world);
  int allBodies() const;
  std::size_t newLineage(Lineage lineage = {});
  template <class Setup>
  void countSetup(Kind kind, HeldShape& held, Setup&& setup);
  template <class Setup>
  void countJointSetup(PhysicsJoint& joint, Setup&& setup);
  void changeKind(PhysicsShape& shape, bool kinematic);
  template <class Act>
  void countDestroy(const PhysicsShape& shape, Act&& act);
  template <class Draw>
  void drawFrame(Draw&& draw);

  // PhysicsWorld
  void init(PhysicsFuzzInput& in);
  void setGravity(PhysicsFuzzInput& in);
  void setFps(PhysicsFuzzInput& in);
  void createBounds(PhysicsFuzzInput& in);
  void update(PhysicsFuzzInput& in);
  void wakeupShapes(PhysicsFuzzInput& in);
  void ground(PhysicsFuzzInput& in);
  void subscribe(PhysicsFuzzInput& in);
  void advance(PhysicsFuzzInput& in);
  void setMaxStepsPerAdvance(PhysicsFuzzInput& in);
  void setInterpolate(PhysicsFuzzInput& in);
  void drawAll(PhysicsFuzzInput& in);
  void shapesAt(PhysicsFuzzInput& in);
  void shapesIn(PhysicsFuzzInput& in);
  void rayCast(PhysicsFuzzInput& in);
  void rayCastAll(PhysicsFuzzInput& in);
  void destroyFound(PhysicsFuzzInput& in);
  void checkFound(std::string_view query, const std::vector<PhysicsShape>& found);
  void checkHits(std::string_view query, std::span<const PhysicsRayHit> hits);
  // The shapes
  void setupCircle(PhysicsFuzzInput& in);
  void setupRect(PhysicsFuzzInput& in);
  void setupPolygon(PhysicsFuzzInput& in);
  void setupEdge(PhysicsFuzzInput& in);
  void copyShape(PhysicsFuzzInput& in);
  void assignShape(PhysicsFuzzInput& in);
  void dropShape(PhysicsFuzzInput& in);
  void setAlive(PhysicsFuzzInput& in);
  void setPhysics(PhysicsFuzzInput& in);
  void setBounce(PhysicsFuzzInput& in);
  void setFriction(PhysicsFuzzInput& in);
  void setDensity(PhysicsFuzzInput& in);
  void setRotationFriction(PhysicsFuzzInput& in);
  void setFixedRotation(PhysicsFuzzInput& in);
  void enableGravity(PhysicsFuzzInput& in);
  void setPosition(PhysicsFuzzInput& in);
  void setVelocity(PhysicsFuzzInput& in);
  void setDamping(PhysicsFuzzInput& in);
  void addForce(PhysicsFuzzInput& in);
  void addImpulseForce(PhysicsFuzzInput& in);
  void addRepulsionForce(PhysicsFuzzInput& in);
  void setFilterData(PhysicsFuzzInput& in);
  void destroyShape(PhysicsFuzzInput& in);
  void destroyGround(PhysicsFuzzInput& in);
  void drawShape(PhysicsFuzzInput& in);
  void destroyTouching(PhysicsFuzzInput& in);
  void kinematicTouching(PhysicsFuzzInput& in);
  void setRestitutionThreshold(PhysicsFuzzInput& in);
  void setSensor(PhysicsFuzzInput& in);
  void setCategories(PhysicsFuzzInput& in);
  void setCollidesWith(PhysicsFuzzInput& in);
  void setGroup(PhysicsFuzzInput& in);
  void setKinematic(PhysicsFuzzInput& in);
  void setLinearDamping(PhysicsFuzzInput& in);
  void setAngularDamping(PhysicsFuzzInput& in);
  void setBullet(PhysicsFuzzInput& in);
  void setAngularVelocity(PhysicsFuzzInput& in);
  void readShape(PhysicsFuzzInput& in);
  void compareShapes(PhysicsFuzzInput& in);
  void subscribeShape(PhysicsFuzzInput& in);
  // PhysicsJoint
  void setupDistance(PhysicsFuzzInput& in);
  void setupRevolute(PhysicsFuzzInput& in);
  void setupPrismatic(PhysicsFuzzInput& in);
  void setupWheel(PhysicsFuzzInput& in);
  void setupWeld(PhysicsFuzzInput& in);
  void setupRope(PhysicsFuzzInput& in);
  void setupPulley(PhysicsFuzzInput& in);
  void setLimits(PhysicsFuzzInput& in);
  void enableLimits(PhysicsFuzzInput& in);
  void setMotor(PhysicsFuzzInput& in);
  void enableMotor(PhysicsFuzzInput& in);
  void setMotorSpeed(PhysicsFuzzInput& in);
  void setSpring(PhysicsFuzzInput& in);
  void readJoint(PhysicsFuzzInput& in);
  void setLength(PhysicsFuzzInput& in);
  void getLength(PhysicsFuzzInput& in);
  void getAnchors(PhysicsFuzzInput& in);
  void destroyJoint(PhysicsFuzzInput& in);
  void drawJoint(PhysicsFuzzInput& in);
  void copyJoint(PhysicsFuzzInput& in);
  void assignJoint(PhysicsFuzzInput& in);
  void dropJoint(PhysicsFuzzInput& in);
  // PhysicsDrag
  void grab(PhysicsFuzzInput& in);
  void moveTo(PhysicsFuzzInput& in);
  void release(PhysicsFuzzInput& in);
  void setDragSetting(PhysicsFuzzInput& in);

  std::FILE* const trace_;
  PhysicsWorld world_;
  PhysicsWorld otherWorld_;
  b2World bareWorld_{b2Vec2(0, 5)};
  PhysicsWorld uninitialisedWorld_;
  platform::RecordingBackend recording_;
  platform::Canvas canvas_{recording_};
  std::array<ShapeSlot, SHAPE_SLOTS> shapes_;
  std::array<JointSlot, JOINT_SLOTS> joints_;
  PhysicsDrag drag_;
  // Each PhysicsWorld's ground as last asked for, and a shape without a body for empty slots.
  PhysicsShape ground_;
  PhysicsShape otherGround_;
  const PhysicsShape noShape_;

  WorldModel model_;
  WorldModel otherModel_;
  WorldModel bareModel_;
  std::vector<Lineage> lineages_;
  std::vector<JointWitness> jointWitnesses_;
  std::size_t subscribers_ = 0;
  std::size_t shapeSubscribers_ = 0;
  // Readings that a finite world cannot give, found since the last check.
  std::string misreadings_;
  // At least the seconds the input's world has left unstepped: what bounds the steps of the
  // next advance.
  double unsteppedAtMostS_ = 0;
  // Advances in progress: a cap raised inside one would let it run on unbounded.
  int advancing_ = 0;
  // Whether the input's world may draw its shapes between steps: it does from an advance with
  // `interpolate` set until a step or an advance without it, or an init.
  bool mayInterpolate_ = false;

  // The calls in progress, outermost first: what each read, and the event that made it.
  std::size_t depth_ = 0;
  std::array<CallRecord, MAX_DEPTH + 1> inProgress_;
  std::array<std::string_view, MAX_DEPTH + 1> raisedBy_;
  std::array<Touching, MAX_DEPTH + 1> touching_;
  std::array<bool, MAX_DEPTH + 1> insideWorldEvent_{};
};

const PhysicsSession::Op PhysicsSession::OPS[] = {
    {"PhysicsWorld::init", &PhysicsSession::init},
    {"PhysicsWorld::setGravity", &PhysicsSession::setGravity},
    {"PhysicsWorld::setFps", &PhysicsSession::setFps},
    {"PhysicsWorld::createBounds", &PhysicsSession::createBounds},
    {"PhysicsWorld::update", &PhysicsSession::update},
    {"PhysicsWorld::wakeupShapes", &PhysicsSession::wakeupShapes},
    {"PhysicsWorld::ground", &PhysicsSession::ground},
    {"subscribing to a contact event", &PhysicsSession::subscribe},
    {"PhysicsWorld::advance", &PhysicsSession::advance},
    {"setting PhysicsWorld::maxStepsPerAdvance", &PhysicsSession::setMaxStepsPerAdvance},
    {"setting PhysicsWorld::interpolate", &PhysicsSession::setInterpolate},
    {"drawing every shape and joint", &PhysicsSession::drawAll},
    {"PhysicsWorld::shapesAt", &PhysicsSession::shapesAt},
    {"PhysicsWorld::shapesIn", &PhysicsSession::shapesIn},
    {"PhysicsWorld::rayCast", &PhysicsSession::rayCast},
    {"PhysicsWorld::rayCastAll", &PhysicsSession::rayCastAll},
    {"PhysicsShape::destroy of a shape shapesIn found", &PhysicsSession::destroyFound},
    {"PhysicsCircle::setup", &PhysicsSession::setupCircle},
    {"PhysicsRect::setup", &PhysicsSession::setupRect},
    {"PhysicsPolygon::setup", &PhysicsSession::setupPolygon},
    {"PhysicsEdge::setup", &PhysicsSession::setupEdge},
    {"copy construction of a shape", &PhysicsSession::copyShape},
    {"copy assignment of a shape", &PhysicsSession::assignShape},
    {"destroying a shape object", &PhysicsSession::dropShape},
    {"setting a shape's alive", &PhysicsSession::setAlive},
    {"PhysicsShape::setPhysics", &PhysicsSession::setPhysics},
    {"PhysicsShape::setBounce", &PhysicsSession::setBounce},
    {"PhysicsShape::setFriction", &PhysicsSession::setFriction},
    {"PhysicsShape::setDensity", &PhysicsSession::setDensity},
    {"PhysicsShape::setRotationFriction", &PhysicsSession::setRotationFriction},
    {"PhysicsShape::setFixedRotation", &PhysicsSession::setFixedRotation},
    {"PhysicsShape::enableGravity", &PhysicsSession::enableGravity},
    {"PhysicsShape::setPosition", &PhysicsSession::setPosition},
    {"PhysicsShape::setVelocity", &PhysicsSession::setVelocity},
    {"PhysicsShape::setDamping", &PhysicsSession::setDamping},
    {"PhysicsShape::addForce", &PhysicsSession::addForce},
    {"PhysicsShape::addImpulseForce", &PhysicsSession::addImpulseForce},
    {"PhysicsShape::addRepulsionForce", &PhysicsSession::addRepulsionForce},
    {"PhysicsShape::setFilterData", &PhysicsSession::setFilterData},
    {"PhysicsShape::destroy", &PhysicsSession::destroyShape},
    {"PhysicsShape::destroy of a world's ground", &PhysicsSession::destroyGround},
    {"PhysicsShape::draw", &PhysicsSession::drawShape},
    {"PhysicsShape::setRestitutionThreshold", &PhysicsSession::setRestitutionThreshold},
    {"PhysicsShape::setSensor", &PhysicsSession::setSensor},
    {"PhysicsShape::setCategories", &PhysicsSession::setCategories},
    {"PhysicsShape::setCollidesWith", &PhysicsSession::setCollidesWith},
    {"PhysicsShape::setGroup", &PhysicsSession::setGroup},
    {"PhysicsShape::setKinematic", &PhysicsSession::setKinematic},
    {"PhysicsShape::setLinearDamping", &PhysicsSession::setLinearDamping},
    {"PhysicsShape::setAngularDamping", &PhysicsSession::setAngularDamping},
    {"PhysicsShape::setBullet", &PhysicsSession::setBullet},
    {"PhysicsShape::setAngularVelocity", &PhysicsSession::setAngularVelocity},
    {"PhysicsShape's readers", &PhysicsSession::readShape},
    {"PhysicsShape's operator==", &PhysicsSession::compareShapes},
    {"subscribing to a shape's events", &PhysicsSession::subscribeShape},
    // From a shape's event these act on the shape it touched; elsewhere they find nothing.
    {"PhysicsShape::destroy of a touching shape", &PhysicsSession::destroyTouching},
    {"PhysicsShape::setKinematic of a touching shape", &PhysicsSession::kinematicTouching},
    {"PhysicsJoint::setupDistance", &PhysicsSession::setupDistance},
    {"PhysicsJoint::setupRevolute", &PhysicsSession::setupRevolute},
    {"PhysicsJoint::setupPrismatic", &PhysicsSession::setupPrismatic},
    {"PhysicsJoint::setupWheel", &PhysicsSession::setupWheel},
    {"PhysicsJoint::setupWeld", &PhysicsSession::setupWeld},
    {"PhysicsJoint::setupRope", &PhysicsSession::setupRope},
    {"PhysicsJoint::setupPulley", &PhysicsSession::setupPulley},
    {"PhysicsJoint::setLimits", &PhysicsSession::setLimits},
    {"PhysicsJoint::enableLimits", &PhysicsSession::enableLimits},
    {"PhysicsJoint::setMotor", &PhysicsSession::setMotor},
    {"PhysicsJoint::enableMotor", &PhysicsSession::enableMotor},
    {"PhysicsJoint::setMotorSpeed", &PhysicsSession::setMotorSpeed},
    {"PhysicsJoint::setSpring", &PhysicsSession::setSpring},
    {"PhysicsJoint's readers", &PhysicsSession::readJoint},
    {"PhysicsJoint::setLength", &PhysicsSession::setLength},
    {"PhysicsJoint::getLength", &PhysicsSession::getLength},
    {"PhysicsJoint::getAnchorA and getAnchorB", &PhysicsSession::getAnchors},
    {"PhysicsJoint::destroy", &PhysicsSession::destroyJoint},
    {"PhysicsJoint::draw", &PhysicsSession::drawJoint},
    {"copy construction of a joint", &PhysicsSession::copyJoint},
    {"copy assignment of a joint", &PhysicsSession::assignJoint},
    {"destroying a joint object", &PhysicsSession::dropJoint},
    {"PhysicsDrag::grab", &PhysicsSession::grab},
    {"PhysicsDrag::moveTo", &PhysicsSession::moveTo},
    {"PhysicsDrag::release", &PhysicsSession::release},
    {"setting a PhysicsDrag's frequencyHz, dampingRatio or maxAcceleration",
     &PhysicsSession::setDragSetting},
};
const std::size_t PhysicsSession::OP_COUNT = std::size(OPS);

const PhysicsSession::Op PhysicsSession::EVENT_OPS[] = {
    {"PhysicsCircle::setup", &PhysicsSession::setupCircle},
    {"PhysicsRect::setup", &PhysicsSession::setupRect},
    {"PhysicsPolygon::setup", &PhysicsSession::setupPolygon},
    {"PhysicsEdge::setup", &PhysicsSession::setupEdge},
    {"PhysicsShape::destroy", &PhysicsSession::destroyShape},
    {"PhysicsShape::destroy of a touching shape", &PhysicsSession::destroyTouching},
    {"PhysicsShape::setPosition", &PhysicsSession::setPosition},
    {"PhysicsShape::setVelocity", &PhysicsSession::setVelocity},
    {"PhysicsJoint::setupDistance", &PhysicsSession::setupDistance},
    {"PhysicsJoint::setupRevolute", &PhysicsSession::setupRevolute},
    {"PhysicsJoint::destroy", &PhysicsSession::destroyJoint},
    {"PhysicsDrag::grab", &PhysicsSession::grab},
    {"PhysicsDrag::moveTo", &PhysicsSession::moveTo},
    {"PhysicsDrag::release", &PhysicsSession::release},
    // Refused inside a step and inside a body's destruction.
    {"PhysicsWorld::init", &PhysicsSession::init},
    {"PhysicsWorld::update", &PhysicsSession::update},
    {"PhysicsWorld::advance", &PhysicsSession::advance},
    {"PhysicsJoint::setupPrismatic", &PhysicsSession::setupPrismatic},
    {"PhysicsJoint::setupWheel", &PhysicsSession::setupWheel},
    {"PhysicsJoint::setupWeld", &PhysicsSession::setupWeld},
    {"PhysicsJoint::setupRope", &PhysicsSession::setupRope},
    {"PhysicsJoint::setupPulley", &PhysicsSession::setupPulley},
    // Allowed there.
    {"PhysicsShape::setKinematic", &PhysicsSession::setKinematic},
    {"PhysicsShape::setKinematic of a touching shape", &PhysicsSession::kinematicTouching},
    {"PhysicsShape::setSensor", &PhysicsSession::setSensor},
    {"PhysicsShape::setCollidesWith", &PhysicsSession::setCollidesWith},
    {"PhysicsShape::setGroup", &PhysicsSession::setGroup},
    {"PhysicsShape::setRestitutionThreshold", &PhysicsSession::setRestitutionThreshold},
    {"PhysicsShape::setLinearDamping", &PhysicsSession::setLinearDamping},
    {"PhysicsShape::setBullet", &PhysicsSession::setBullet},
    {"PhysicsShape::setAngularVelocity", &PhysicsSession::setAngularVelocity},
    {"PhysicsShape's readers", &PhysicsSession::readShape},
    {"PhysicsJoint::setLimits", &PhysicsSession::setLimits},
    {"PhysicsJoint::enableLimits", &PhysicsSession::enableLimits},
    {"PhysicsJoint::setMotor", &PhysicsSession::setMotor},
    {"PhysicsJoint::enableMotor", &PhysicsSession::enableMotor},
    {"PhysicsJoint::setMotorSpeed", &PhysicsSession::setMotorSpeed},
    {"PhysicsJoint::setSpring", &PhysicsSession::setSpring},
    {"PhysicsJoint::setLength", &PhysicsSession::setLength},
    {"PhysicsJoint's readers", &PhysicsSession::readJoint},
    {"PhysicsWorld::shapesAt", &PhysicsSession::shapesAt},
    {"PhysicsWorld::shapesIn", &PhysicsSession::shapesIn},
    {"PhysicsWorld::rayCast", &PhysicsSession::rayCast},
    {"PhysicsWorld::rayCastAll", &PhysicsSession::rayCastAll},
    {"PhysicsShape::destroy of a shape shapesIn found", &PhysicsSession::destroyFound},
};
const std::size_t PhysicsSession::EVENT_OP_COUNT = std::size(EVENT_OPS);

PhysicsSession::~PhysicsSession() {
  // Shapes with `alive` set destroy their bodies as they go, which ends contacts; the input
  // is over, so its subscribers make no more calls.
  world_.contactStartEvents.disable();
  world_.contactEndEvents.disable();
  platform::setCurrentCanvas(nullptr);
}

void PhysicsSession::run(std::span<const std::uint8_t> bytes) {
  PhysicsFuzzInput in(bytes);
  while (!in.atEnd()) call({OPS, OP_COUNT}, in);
  if (trace_ != nullptr) std::fprintf(trace_, "\n");
}

void PhysicsSession::call(std::span<const Op> ops, PhysicsFuzzInput& in) {
  CallRecord& record = inProgress_[depth_];
  record = CallRecord{};
  const Op& op = ops[in.byte() % ops.size()];
  record.name = op.name;
  if (trace_ != nullptr) {
    std::fprintf(trace_, "\n%*s%.*s:", static_cast<int>(2 * depth_), "",
                 static_cast<int>(op.name.size()), op.name.data());
  }
  if (depth_ == 0) {
    ++counts.calls;
  } else {
    ++counts.eventCalls;
  }
  in.noteInto(&record);
  in.traceTo(trace_);
  (this->*op.call)(in);
  in.noteInto(nullptr);
  checkOrAbort();
}

// A world's contact events run `ops` of EVENT_OPS, inside the step or the destruction that
// raised them; a shape's events run any call, after the step.
void PhysicsSession::runScript(std::span<const std::uint8_t> script, std::span<const Op> ops,
                               std::string_view event, Touching touching, bool insideWorldEvent) {
  if (depth_ == MAX_DEPTH) return;
  ++depth_;
  raisedBy_[depth_] = event;
  touching_[depth_] = touching;
  insideWorldEvent_[depth_] = insideWorldEvent;
  PhysicsFuzzInput in(script);
  while (!in.atEnd() && counts.eventCalls < MAX_EVENT_CALLS) call(ops, in);
  --depth_;
}

bool PhysicsSession::mayDefer() const {
  return std::any_of(insideWorldEvent_.begin() + 1,
                     insideWorldEvent_.begin() + static_cast<std::ptrdiff_t>(depth_) + 1,
                     [](bool inside) { return inside; });
}

void PhysicsSession::misread(const std::string& what) { misreadings_ += what + "\n"; }

void PhysicsSession::checkOrAbort() const {
  const std::string found = problems();
  if (found.empty()) return;
  std::string report =
      "physics_fuzzer: a check failed in call " + std::to_string(counts.calls) + " of the input:\n";
  for (std::size_t depth = 0; depth <= depth_; ++depth) {
    report.append(2 + 2 * depth, ' ');
    if (depth > 0) report.append("from a ").append(raisedBy_[depth]).append(" event: ");
    report.append(inProgress_[depth].describe()).append("\n");
  }
  std::fprintf(stderr, "%s%s", report.c_str(), found.c_str());
  std::abort();
}

// Every joint in each world is one a set-up made and the layer holds as alive, or the drag's;
// and every one the layer holds as alive is there.
std::string PhysicsSession::jointProblems() const {
  std::string found;
  const struct {
    std::string_view name;
    const b2World* world;
  } worlds[] = {{"the world", world_.world.get()},
                {"the other PhysicsWorld", otherWorld_.world.get()},
                {"the bare b2World", &bareWorld_}};
  for (const auto& [name, world] : worlds) {
    if (world == nullptr) continue;
    std::vector<const b2Joint*> alive;
    for (const JointWitness& witness : jointWitnesses_) {
      if (witness.world == world && witness.joint.isJoint()) {
        alive.push_back(witness.joint.getJoint());
      }
    }
    const b2Body* dragged = drag_.getBody();
    const int drags = dragged != nullptr && dragged->GetWorld() == world ? 1 : 0;
    int mouseJoints = 0;
    int unknown = 0;
    for (const b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext()) {
      if (std::find(alive.begin(), alive.end(), joint) != alive.end()) continue;
      if (joint->GetType() == e_mouseJoint) {
        ++mouseJoints;
      } else {
        ++unknown;
      }
    }
    if (unknown > 0 || mouseJoints != drags ||
        world->GetJointCount() != static_cast<int>(alive.size()) + drags) {
      found.append(name).append(" holds " + std::to_string(world->GetJointCount()) + " joints, " +
                                std::to_string(unknown) + " of them unknown, and " +
                                std::to_string(mouseJoints) + " drags; the model " +
                                std::to_string(alive.size()) + " joints and " +
                                std::to_string(drags) + " drags\n");
    }
  }
  return found;
}

// One line per broken rule: each world holds the bodies and the joints the model counts,
// every body's motion is finite, the copies of a shape agree on whether it has a body and its
// body has the kind the model expects, and the readers read nothing a finite world cannot give.
// Inside a world's event a destroy may wait for the step (or the destruction that raised it) to
// end, so the counts are compared only outside those.
std::string PhysicsSession::problems() const {
  std::string found;
  const struct {
    std::string_view name;
    const b2World* world;
    const WorldModel& model;
  } worlds[] = {{"the world", world_.world.get(), model_},
                {"the other PhysicsWorld", otherWorld_.world.get(), otherModel_},
                {"the bare b2World", &bareWorld_, bareModel_}};
  for (const auto& [name, world, model] : worlds) {
    const int inWorld = world == nullptr ? 0 : world->GetBodyCount();
    if (!mayDefer() && inWorld != model.bodies) {
      found.append(name).append(" holds " + std::to_string(inWorld) + " bodies, the model " +
                                std::to_string(model.bodies) + "\n");
    }
    if (world == nullptr) continue;
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
      if (finite(*body)) continue;
      char line[200];
      std::snprintf(line, sizeof line,
                    " has a body that is not finite: position (%g, %g), angle %g, "
                    "velocity (%g, %g), angular velocity %g\n",
                    body->GetPosition().x, body->GetPosition().y, body->GetAngle(),
                    body->GetLinearVelocity().x, body->GetLinearVelocity().y,
                    body->GetAngularVelocity());
      found.append(name).append(line);
    }
  }
  if (!mayDefer()) found += jointProblems();
  found += misreadings_;
  const float fraction = world_.getStepFraction();
  if (!(fraction >= 0 && fraction <= 1)) {
    found += "the step fraction is " + std::to_string(fraction) + "\n";
  }
  // The grounds never move.
  for (const PhysicsShape* ground : {&ground_, &otherGround_}) {
    const b2Body* body = ground->getBody();
    if (body != nullptr && body->GetType() != b2_staticBody) {
      found += std::string("a world's ground is ") + nameOf(body->GetType()) + "\n";
    }
  }
  // Each object against the first one found of its lineage, and its body against the kind
  // the model expects.
  std::vector<const HeldShape*> firsts;
  for (const ShapeSlot& slot : shapes_) {
    for (const HeldShape& held : slot) {
      const b2Body* body = held.shape->getBody();
      const b2BodyType expected = lineages_[held.lineage].kind;
      if (body != nullptr && body->GetType() != expected) {
        found += placeOf(held) + " has a " + nameOf(body->GetType()) + " body, the model " +
                 nameOf(expected) + "\n";
      }
      const auto first = std::find_if(firsts.begin(), firsts.end(), [&](const HeldShape* f) {
        return f->lineage == held.lineage;
      });
      if (first == firsts.end()) {
        firsts.push_back(&held);
      } else if (held.shape->isBody() != (*first)->shape->isBody()) {
        found += "copies disagree on whether there is a body: " + placeOf(**first) + " says " +
                 ((*first)->shape->isBody() ? "yes" : "no") + ", " + placeOf(held) + " " +
                 (held.shape->isBody() ? "yes" : "no") + "\n";
      }
    }
  }
  return found;
}

std::string PhysicsSession::placeOf(const HeldShape& held) const {
  for (std::size_t slot = 0; slot < SHAPE_SLOTS; ++slot) {
    for (std::size_t copy = 0; copy < shapes_[slot].size(); ++copy) {
      if (&shapes_[slot][copy] == &held) {
        return "slot " + std::to_string(slot) + " copy " + std::to_string(copy);
      }
    }
  }
  return "?";
}

PhysicsSession::ShapeAt PhysicsSession::shapeIn(std::size_t slot, PhysicsFuzzInput& in) {
  ShapeSlot& held = shapes_[slot];
  // An empty slot gets a fresh shape, a copy of nothing else.
  if (held.empty()) held.push_back({newShape(kindOf(slot), nullptr), newLineage()});
  const std::size_t copy = in.pick("copy", held.size());
  return {slot, copy, held[copy]};
}

PhysicsSession::ShapeAt PhysicsSession::pickShapeOf(Kind kind, PhysicsFuzzInput& in) {
  const std::size_t first = static_cast<std::size_t>(kind) * SLOTS_PER_KIND;
  return shapeIn(first + in.pick("slot of its kind", SLOTS_PER_KIND), in);
}

PhysicsSession::JointAt PhysicsSession::pickJoint(PhysicsFuzzInput& in) {
  const std::size_t slot = in.pick("joint slot", JOINT_SLOTS);
  JointSlot& held = joints_[slot];
  if (held.empty()) held.push_back(std::make_unique<PhysicsJoint>());
  const std::size_t copy = in.pick("copy", held.size());
  return {slot, copy, *held[copy]};
}

// The world a set-up, a joint or a grab is given: mostly the input's own.
b2World* PhysicsSession::pickWorld(PhysicsFuzzInput& in) {
  switch (in.pick("world (5 other, 6 bare, 7 null)", 8)) {
    case 5: return otherWorld_.getWorld();
    case 6: return &bareWorld_;
    case 7: return nullptr;
    default: return world_.getWorld();
  }
}

// The toolkit's set-ups take a PhysicsWorld: this session's, the other one, or one before its
// init.
PhysicsWorld& PhysicsSession::pickPhysicsWorld(PhysicsFuzzInput& in) {
  switch (in.pick("world (5 other, 6 and 7 before its init)", 8)) {
    case 5: return otherWorld_;
    case 6:
    case 7: return uninitialisedWorld_;
    default: return world_;
  }
}

// A shape slot's copy (a shape without a body for an empty slot), or either world's ground.
const PhysicsShape& PhysicsSession::jointEnd(PhysicsFuzzInput& in) {
  const std::size_t slot = in.pick("end (16 ground, 17 the other's)", SHAPE_SLOTS + 2);
  if (slot == SHAPE_SLOTS) return askGround(world_);
  if (slot == SHAPE_SLOTS + 1) return askGround(otherWorld_);
  const ShapeSlot& held = shapes_[slot];
  if (held.empty()) return noShape_;
  return *held[in.pick("copy", held.size())].shape;
}

PhysicsShape& PhysicsSession::askGround(PhysicsWorld& world) {
  PhysicsShape& ground = &world == &world_ ? ground_ : otherGround_;
  ground = world.ground();
  if (!ground.isBody()) return ground;
  // The first answer with a body made it; every later one is the same body.
  WorldModel& model = modelOf(world.getWorld());
  if (!model.groundMade) {
    model.groundMade = true;
    ++model.bodies;
  }
  return ground;
}

// The other two worlds last as long as the session; any other is the input's own, whichever
// `init` made it.
WorldModel& PhysicsSession::modelOf(const b2World* world) {
  if (world == otherWorld_.getWorld()) return otherModel_;
  if (world == &bareWorld_) return bareModel_;
  return model_;
}

int PhysicsSession::allBodies() const {
  return model_.bodies + otherModel_.bodies + bareModel_.bodies;
}

std::size_t PhysicsSession::newLineage(Lineage lineage) {
  lineages_.push_back(lineage);
  return lineages_.size() - 1;
}

// A set-up made a body when the shape has one after it that it did not have before; the
// shape's earlier copies keep the earlier body. The body is static when its material is (an
// edge, or a density of 0), kinematic when the object was set so, dynamic otherwise.
template <class Setup>
void PhysicsSession::countSetup(Kind kind, HeldShape& held, Setup&& setup) {
  if (allBodies() >= MAX_BODIES) return;
  const PhysicsShape& shape = *held.shape;
  const b2Body* before = shape.isBody() ? shape.body : nullptr;
  const b2BodyType material =
      kind == Kind::Edge || shape.density == 0 ? b2_staticBody : b2_dynamicBody;
  setup();
  if (shape.isBody() && shape.body != before) {
    held.lineage = newLineage({true, material, held.kinematic ? b2_kinematicBody : material});
    ++modelOf(shape.body->GetWorld()).bodies;
    ++counts.bodiesMade;
  }
}

// A set-up made a joint when the object has a new one after it; a witness then follows it.
template <class Setup>
void PhysicsSession::countJointSetup(PhysicsJoint& joint, Setup&& setup) {
  const b2Joint* before = joint.getJoint();
  setup();
  const b2Joint* made = joint.getJoint();
  if (made != nullptr && made != before) {
    jointWitnesses_.push_back({joint, joint.getJoint()->GetBodyA()->GetWorld()});
    ++counts.jointsMade;
  }
}

// setKinematic on `shape`, and the kind its lineage's body has from then on: the wanted one
// already while the call runs (its contact events see it). Outside the contact events of a
// world, where it may be refused, the call must take.
void PhysicsSession::changeKind(PhysicsShape& shape, bool kinematic) {
  const b2Body* body = shape.getBody();
  const HeldShape* found = nullptr;
  for (const ShapeSlot& slot : shapes_) {
    for (const HeldShape& held : slot) {
      if (found == nullptr && *held.shape == shape) found = &held;
    }
  }
  const bool ground = body == ground_.getBody() || body == otherGround_.getBody();
  if (body == nullptr || ground || found == nullptr) {
    shape.setKinematic(kinematic);
    return;
  }
  // By index: the call's contact events may make lineages.
  const std::size_t lineage = found->lineage;
  const std::string place = placeOf(*found);
  const b2BodyType wanted = kinematic ? b2_kinematicBody : lineages_[lineage].material;
  lineages_[lineage].kind = wanted;
  shape.setKinematic(kinematic);
  const b2Body* after = shape.getBody();
  if (after == nullptr || after->GetType() == wanted) return;
  if (!mayDefer()) {
    misread(place + " is still " + nameOf(after->GetType()) + " after setKinematic(" +
            (kinematic ? "true" : "false") + ")");
  }
  lineages_[lineage].kind = after->GetType();
}

// `shape` watches the body: it went when the shape had one before and has none after.
template <class Act>
void PhysicsSession::countDestroy(const PhysicsShape& shape, Act&& act) {
  const b2World* world = shape.isBody() ? shape.body->GetWorld() : nullptr;
  act();
  if (world != nullptr && !shape.isBody()) --modelOf(world).bodies;
}

template <class Draw>
void PhysicsSession::drawFrame(Draw&& draw) {
  recording_.clear();
  canvas_.beginFrame(FRAME);
  draw();
  canvas_.endFrame();
  for (const auto& frame : recording_.frames()) {
    for (const platform::Vertex& v : platform::RecordingBackend::allVertices(frame)) {
      if (std::isfinite(v.x) && std::isfinite(v.y)) continue;
      misread("a vertex drawn at (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")");
      return;
    }
  }
}

// Either keeps the shapes, whose bodies go with the old world, or lets them go first without
// destroying anything, as a user must who is not told that their bodies have gone. Joints and
// the drag always stay: PhysicsWorld tells them that theirs have gone.
void PhysicsSession::init(PhysicsFuzzInput& in) {
  // Inside a world's event init is refused, and the calls in progress may hold the shapes.
  if (!in.flag("keep the shapes") && !mayDefer()) {
    for (ShapeSlot& slot : shapes_) {
      for (const HeldShape& held : slot) held.shape->alive = false;
      slot.clear();
    }
  }
  world_.init();
  if (!mayDefer()) {
    model_ = {};
    unsteppedAtMostS_ = 0;
    mayInterpolate_ = false;
  }
}

void PhysicsSession::setGravity(PhysicsFuzzInput& in) {
  const Vec2f gravity = in.point();
  world_.setGravity(gravity.x, gravity.y);
}

void PhysicsSession::setFps(PhysicsFuzzInput& in) { world_.setFps(in.number()); }

void PhysicsSession::createBounds(PhysicsFuzzInput& in) {
  const Vec2f corner = in.point();
  const Vec2f size = in.point();
  // By the count: the walls of an earlier call may have gone through a shape found over them,
  // and new walls may take their address.
  b2World* world = world_.getWorld();
  const int before = world == nullptr ? 0 : world->GetBodyCount();
  world_.createBounds(corner.x, corner.y, size.x, size.y);
  if (world != nullptr && world->GetBodyCount() == before + 1) ++model_.bodies;
}

void PhysicsSession::update(PhysicsFuzzInput& in) {
  const std::size_t steps = std::size_t{1} << in.pick("steps as a power of 2", 6);
  for (std::size_t i = 0; i < steps && counts.steps < MAX_STEPS; ++i) {
    world_.update();
    ++counts.steps;
    if (!world_.interpolate && world_.getWorld() != nullptr && !mayDefer()) {
      mayInterpolate_ = false;
    }
    checkOrAbort();
  }
}

void PhysicsSession::wakeupShapes(PhysicsFuzzInput&) { world_.wakeupShapes(); }

void PhysicsSession::ground(PhysicsFuzzInput&) { askGround(world_); }

// The subscriber runs the next bytes as calls each time the event is raised.
void PhysicsSession::subscribe(PhysicsFuzzInput& in) {
  const bool toEnd = in.flag("to contact end");
  const std::span<const std::uint8_t> script = in.take(1 + in.pick("bytes of calls - 1", 32));
  if (subscribers_ == MAX_SUBSCRIBERS) return;
  ++subscribers_;
  const std::string_view event = toEnd ? "contact end" : "contact start";
  auto& raised = toEnd ? world_.contactEndEvents : world_.contactStartEvents;
  raised.subscribe([this, script, event](const void*, PhysicsContactArgs& contact) {
    runScript(script, {EVENT_OPS, EVENT_OP_COUNT}, event,
              {contact.fixtureA->GetBody(), contact.fixtureB->GetBody()}, true);
  });
}

// What a query finds is in the input's world, each body once.
void PhysicsSession::checkFound(std::string_view query, const std::vector<PhysicsShape>& found) {
  std::vector<const b2Body*> bodies;
  for (const PhysicsShape& shape : found) {
    const b2Body* body = shape.getBody();
    if (body == nullptr || body->GetWorld() != world_.getWorld()) {
      misread(std::string(query) + " found a shape without a body in the world");
      return;
    }
    if (std::find(bodies.begin(), bodies.end(), body) != bodies.end()) {
      misread(std::string(query) + " found one body twice");
      return;
    }
    bodies.push_back(body);
  }
}

// And a ray's hits are on a solid fixture, at finite points with unit normals, nearest first.
void PhysicsSession::checkHits(std::string_view query, std::span<const PhysicsRayHit> hits) {
  std::vector<PhysicsShape> shapes;
  float nearest = 0;
  for (const PhysicsRayHit& hit : hits) {
    shapes.push_back(hit.shape);
    const float length = std::hypot(hit.normal.x, hit.normal.y);
    if (!finite(hit.point) || !(std::abs(length - 1) < 1e-3f) || !(hit.fraction >= nearest) ||
        !(hit.fraction <= 1)) {
      misread(std::string(query) + " hit at a fraction of " + std::to_string(hit.fraction) +
              ", a normal of length " + std::to_string(length) + " or a point not finite");
      return;
    }
    nearest = hit.fraction;
    const b2Body* body = hit.shape.getBody();
    bool solid = false;
    for (const b2Fixture* f = body == nullptr ? nullptr : body->GetFixtureList(); f != nullptr;
         f = f->GetNext()) {
      solid = solid || !f->IsSensor();
    }
    if (body != nullptr && !solid) misread(std::string(query) + " hit a sensor");
  }
  checkFound(query, shapes);
}

void PhysicsSession::shapesAt(PhysicsFuzzInput& in) {
  checkFound("shapesAt", world_.shapesAt(in.point()));
}

void PhysicsSession::shapesIn(PhysicsFuzzInput& in) {
  const Vec2f corner = in.point();
  checkFound("shapesIn", world_.shapesIn(corner, in.point()));
}

void PhysicsSession::rayCast(PhysicsFuzzInput& in) {
  const Vec2f from = in.point();
  const std::optional<PhysicsRayHit> hit = world_.rayCast(from, in.point());
  if (hit.has_value()) checkHits("rayCast", {&*hit, 1});
}

void PhysicsSession::rayCastAll(PhysicsFuzzInput& in) {
  const Vec2f from = in.point();
  checkHits("rayCastAll", world_.rayCastAll(from, in.point()));
}

// Destroys one of the shapes found in a rectangle: a held shape's body, or one that no slot
// holds (the walls, a body whose objects have all gone).
void PhysicsSession::destroyFound(PhysicsFuzzInput& in) {
  const Vec2f corner = in.point();
  const Vec2f opposite = in.point();
  const std::size_t which = in.pick("which of those found", 256);
  std::vector<PhysicsShape> found = world_.shapesIn(corner, opposite);
  if (found.empty()) return;
  PhysicsShape& shape = found[which % found.size()];
  countDestroy(shape, [&] { shape.destroy(); });
}

// Takes as many steps as the input's budget allows: the steps an advance may take are bounded
// by its cap and by the time it has to step.
void PhysicsSession::advance(PhysicsFuzzInput& in) {
  const double elapsed = in.number();
  const int cap = world_.maxStepsPerAdvance;
  const bool valid = std::isfinite(elapsed) && elapsed >= 0 && cap >= 1 && world_.fps > 0;
  if (valid) {
    const double byTime = std::floor((unsteppedAtMostS_ + elapsed) * world_.fps * (1 + 1e-6)) + 1;
    const double budget = static_cast<double>(MAX_STEPS) - static_cast<double>(counts.steps);
    if (!(std::min(byTime, static_cast<double>(cap)) <= budget)) return;
    unsteppedAtMostS_ += elapsed;
  }
  if (world_.interpolate) mayInterpolate_ = true;
  const double stepBefore = 1.0 / world_.fps;
  ++advancing_;
  const int steps = world_.advance(elapsed);
  --advancing_;
  // Taken for sure when neither refused for its values nor made inside a world's event: it
  // leaves less than a step unstepped, and reads `interpolate` at its end.
  const bool taken = valid && world_.getWorld() != nullptr && !mayDefer();
  if (world_.interpolate) {
    mayInterpolate_ = true;
  } else if (taken) {
    mayInterpolate_ = false;
  }
  if (steps > 0) counts.steps += static_cast<std::size_t>(steps);
  if (taken) unsteppedAtMostS_ = std::max(stepBefore, 1.0 / world_.fps);
  const int most = std::max({cap, world_.maxStepsPerAdvance, 0});
  if (steps < 0 || steps > most) {
    misread("advance took " + std::to_string(steps) + " steps, at most " + std::to_string(most));
  }
}

void PhysicsSession::setMaxStepsPerAdvance(PhysicsFuzzInput& in) {
  const int cap = STEP_CAPS[in.pick("cap", std::size(STEP_CAPS))];
  if (advancing_ == 0) world_.maxStepsPerAdvance = cap;
}

void PhysicsSession::setInterpolate(PhysicsFuzzInput& in) {
  world_.interpolate = in.flag("interpolate");
}

// One frame of every shape and joint held, as a toy draws its world.
void PhysicsSession::drawAll(PhysicsFuzzInput&) {
  drawFrame([&] {
    for (const ShapeSlot& slot : shapes_) {
      for (const HeldShape& held : slot) held.shape->draw();
    }
    for (const JointSlot& slot : joints_) {
      for (const auto& joint : slot) joint->draw();
    }
  });
}

void PhysicsSession::setupCircle(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShapeOf(Kind::Circle, in);
  auto& circle = static_cast<PhysicsCircle&>(at.shape());
  b2World* world = pickWorld(in);
  const Vec2f centre = in.point();
  const float radius = in.number();
  countSetup(Kind::Circle, at.held, [&] { circle.setup(world, centre.x, centre.y, radius); });
}

void PhysicsSession::setupRect(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShapeOf(Kind::Rect, in);
  auto& rect = static_cast<PhysicsRect&>(at.shape());
  PhysicsWorld& world = pickPhysicsWorld(in);
  const Vec2f centre = in.point();
  const Vec2f size = in.point();
  countSetup(Kind::Rect, at.held, [&] { rect.setup(world, centre.x, centre.y, size.x, size.y); });
}

void PhysicsSession::setupPolygon(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShapeOf(Kind::Polygon, in);
  auto& polygon = static_cast<PhysicsPolygon&>(at.shape());
  PhysicsWorld& world = pickPhysicsWorld(in);
  const auto corners = in.points(in.pick("corners", MAX_POINTS + 1));
  countSetup(Kind::Polygon, at.held, [&] { polygon.setup(world, corners); });
}

void PhysicsSession::setupEdge(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShapeOf(Kind::Edge, in);
  auto& edge = static_cast<PhysicsEdge&>(at.shape());
  PhysicsWorld& world = pickPhysicsWorld(in);
  const bool loop = in.flag("loop");
  const auto points = in.points(in.pick("points", MAX_POINTS + 1));
  countSetup(Kind::Edge, at.held, [&] { edge.setup(world, points, loop); });
}

void PhysicsSession::copyShape(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShape(in);
  ShapeSlot& slot = shapes_[at.slot];
  if (slot.size() == MAX_COPIES) return;
  slot.push_back({newShape(kindOf(at.slot), &at.shape()), at.held.lineage, at.held.kinematic});
}

// Assigns an object of a slot of the same kind (the same object, too) to the one picked.
void PhysicsSession::assignShape(PhysicsFuzzInput& in) {
  const ShapeAt to = pickShape(in);
  const std::size_t first = to.slot / SLOTS_PER_KIND * SLOTS_PER_KIND;
  const ShapeSlot& from = shapes_[first + in.pick("from slot of its kind", SLOTS_PER_KIND)];
  if (from.empty()) return;
  const HeldShape& original = from[in.pick("from copy", from.size())];
  const PhysicsShape witness = witnessOf(to.shape());
  countDestroy(witness, [&] { assignOfKind(kindOf(to.slot), to.shape(), *original.shape); });
  to.held.lineage = original.lineage;
  to.held.kinematic = original.kinematic;
}

void PhysicsSession::dropShape(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShape(in);
  const PhysicsShape witness = witnessOf(at.shape());
  ShapeSlot& slot = shapes_[at.slot];
  // Out of the slot first: the destructor may end contacts, and their events make calls.
  std::unique_ptr<PhysicsShape> dropped = std::move(slot[at.copy].shape);
  slot.erase(slot.begin() + static_cast<std::ptrdiff_t>(at.copy));
  countDestroy(witness, [&] { dropped.reset(); });
}

void PhysicsSession::setAlive(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.alive = in.flag("alive");
}

void PhysicsSession::setPhysics(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const float density = in.number();
  const float bounce = in.number();
  const float friction = in.number();
  shape.setPhysics(density, bounce, friction);
}

void PhysicsSession::setBounce(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setBounce(in.number());
}

void PhysicsSession::setFriction(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setFriction(in.number());
}

void PhysicsSession::setDensity(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setDensity(in.number());
}

void PhysicsSession::setRotationFriction(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setRotationFriction(in.number());
}

void PhysicsSession::setFixedRotation(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setFixedRotation(in.flag("fixed"));
}

void PhysicsSession::enableGravity(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.enableGravity(in.flag("enabled"));
}

void PhysicsSession::setPosition(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setPosition(in.point());
}

void PhysicsSession::setVelocity(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setVelocity(in.point());
}

void PhysicsSession::setDamping(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const Vec2f factors = in.point();
  shape.setDamping(factors.x, factors.y);
}

void PhysicsSession::addForce(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const Vec2f force = in.point();
  shape.addForce(force, in.number());
}

void PhysicsSession::addImpulseForce(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const Vec2f impulse = in.point();
  shape.addImpulseForce(impulse, in.point());
}

void PhysicsSession::addRepulsionForce(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const Vec2f point = in.point();
  const float threshold = in.number();
  shape.addRepulsionForce(point, threshold, in.number());
}

void PhysicsSession::setFilterData(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  b2Filter filter;
  filter.categoryBits = in.field("category bits");
  filter.maskBits = in.field("mask bits");
  filter.groupIndex = static_cast<int16>(in.field("group index"));
  shape.setFilterData(filter);
}

void PhysicsSession::destroyShape(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  countDestroy(shape, [&] { shape.destroy(); });
}

// Refused by the layer: the ground must outlive the joints that hang on it.
void PhysicsSession::destroyGround(PhysicsFuzzInput& in) {
  PhysicsShape& ground = askGround(in.flag("the other world's") ? otherWorld_ : world_);
  countDestroy(ground, [&] { ground.destroy(); });
}

void PhysicsSession::drawShape(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  drawFrame([&] { shape.draw(); });
}

// From an event: destroys the first copy found of one of the two touching bodies.
void PhysicsSession::destroyTouching(PhysicsFuzzInput& in) {
  const Touching& touching = touching_[depth_];
  const b2Body* body = in.flag("the second body") ? touching.b : touching.a;
  for (const ShapeSlot& slot : shapes_) {
    for (const HeldShape& held : slot) {
      PhysicsShape& shape = *held.shape;
      if (!shape.isBody() || shape.body != body) continue;
      countDestroy(shape, [&] { shape.destroy(); });
      return;
    }
  }
}

// From an event: sets the kind of the first copy found of one of the two touching bodies.
void PhysicsSession::kinematicTouching(PhysicsFuzzInput& in) {
  const Touching& touching = touching_[depth_];
  const b2Body* body = in.flag("the second body") ? touching.b : touching.a;
  const bool kinematic = in.flag("kinematic");
  for (ShapeSlot& slot : shapes_) {
    for (HeldShape& held : slot) {
      PhysicsShape& shape = *held.shape;
      if (body == nullptr || shape.getBody() != body) continue;
      held.kinematic = kinematic;
      changeKind(shape, kinematic);
      return;
    }
  }
}

void PhysicsSession::setRestitutionThreshold(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setRestitutionThreshold(in.number());
}

void PhysicsSession::setSensor(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setSensor(in.flag("sensor"));
}

void PhysicsSession::setCategories(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setCategories(in.field("category bits"));
}

void PhysicsSession::setCollidesWith(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setCollidesWith(in.field("mask bits"));
}

void PhysicsSession::setGroup(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setGroup(static_cast<std::int16_t>(in.field("group")));
}

void PhysicsSession::setKinematic(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShape(in);
  const bool kinematic = in.flag("kinematic");
  at.held.kinematic = kinematic;
  changeKind(at.shape(), kinematic);
}

void PhysicsSession::setLinearDamping(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setLinearDamping(in.number());
}

void PhysicsSession::setAngularDamping(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setAngularDamping(in.number());
}

void PhysicsSession::setBullet(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setBullet(in.flag("bullet"));
}

void PhysicsSession::setAngularVelocity(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  shape.setAngularVelocity(in.number());
}

// What a shape reads of a finite world is finite: a mass only for a dynamic body, and where
// the world draws no shape between steps, the pose it is drawn at is its pose.
void PhysicsSession::readShape(PhysicsFuzzInput& in) {
  const ShapeAt at = pickShape(in);
  const PhysicsShape& shape = at.shape();
  const std::string place = placeOf(at.held);
  const Vec2f velocity = shape.getVelocity();
  const float turn = shape.getAngularVelocity();
  const float mass = shape.getMass();
  const Vec2f position = shape.getPosition();
  const float rotation = shape.getRotation();
  const Vec2f drawn = shape.getDrawPosition();
  const float drawnRotation = shape.getDrawRotation();
  if (!finite(velocity) || !std::isfinite(turn) || !finite(position) || !std::isfinite(rotation) ||
      !finite(drawn) || !std::isfinite(drawnRotation)) {
    misread(place + " reads a pose or velocity that is not finite");
  }
  const b2Body* body = shape.getBody();
  const bool massive = body != nullptr && body->GetType() == b2_dynamicBody;
  if (!(mass >= 0 && std::isfinite(mass)) || (mass > 0) != massive) {
    misread(place + " reads a mass of " + std::to_string(mass));
  }
  const bool interpolating = shape.getBody() != nullptr &&
                             shape.getBody()->GetWorld() == world_.getWorld() && mayInterpolate_;
  if (!interpolating &&
      (drawn.x != position.x || drawn.y != position.y || drawnRotation != rotation)) {
    misread(place + " is drawn away from its pose while its world does not interpolate");
  }
}

// Two objects are equal when they are copies of one shape: of one lineage, or both without a
// body link ever.
void PhysicsSession::compareShapes(PhysicsFuzzInput& in) {
  const ShapeAt a = pickShape(in);
  const ShapeAt b = pickShape(in);
  const bool expected = a.held.lineage == b.held.lineage ||
                        (!lineages_[a.held.lineage].linked && !lineages_[b.held.lineage].linked);
  if ((a.shape() == b.shape()) != expected) {
    misread(placeOf(a.held) + " and " + placeOf(b.held) + " compare " +
            (expected ? "unequal" : "equal"));
  }
}

// The subscriber runs the next bytes as calls, any of them, each time the shape hears the
// event. It holds nothing of the shape: the shape's events hold the subscriber.
void PhysicsSession::subscribeShape(PhysicsFuzzInput& in) {
  PhysicsShape& shape = pickShape(in).shape();
  const std::size_t which = in.pick("touch start, touch end or hit", 3);
  const std::span<const std::uint8_t> script = in.take(1 + in.pick("bytes of calls - 1", 32));
  if (shapeSubscribers_ == MAX_SUBSCRIBERS) return;
  ++shapeSubscribers_;
  PhysicsShapeEvents& events = shape.events();
  const std::span<const Op> ops{OPS, OP_COUNT};
  if (which == 2) {
    events.hitEvents.subscribe([this, script, ops](const void*, PhysicsHit& hit) {
      runScript(script, ops, "shape's hit", {nullptr, hit.other.getBody()}, false);
    });
    return;
  }
  const std::string_view event = which == 0 ? "shape's touch start" : "shape's touch end";
  auto& raised = which == 0 ? events.touchStartEvents : events.touchEndEvents;
  raised.subscribe([this, script, ops, event](const void*, PhysicsTouch& touch) {
    runScript(script, ops, event, {nullptr, touch.other.getBody()}, false);
  });
}

void PhysicsSession::setupDistance(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchorA = in.point();
  const Vec2f anchorB = in.point();
  const float frequencyHz = in.number();
  const float dampingRatio = in.number();
  countJointSetup(joint, [&] {
    joint.setupDistance(world, a, b, anchorA, anchorB, frequencyHz, dampingRatio);
  });
}

void PhysicsSession::setupRevolute(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchor = in.point();
  countJointSetup(joint, [&] { joint.setupRevolute(world, a, b, anchor); });
}

void PhysicsSession::setupPrismatic(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchor = in.point();
  const Vec2f axis = in.point();
  countJointSetup(joint, [&] { joint.setupPrismatic(world, a, b, anchor, axis); });
}

void PhysicsSession::setupWheel(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchor = in.point();
  const Vec2f axis = in.point();
  const float frequencyHz = in.number();
  const float dampingRatio = in.number();
  countJointSetup(joint,
                  [&] { joint.setupWheel(world, a, b, anchor, axis, frequencyHz, dampingRatio); });
}

void PhysicsSession::setupWeld(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchor = in.point();
  const float frequencyHz = in.number();
  const float dampingRatio = in.number();
  countJointSetup(joint, [&] { joint.setupWeld(world, a, b, anchor, frequencyHz, dampingRatio); });
}

void PhysicsSession::setupRope(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f anchorA = in.point();
  const Vec2f anchorB = in.point();
  const float maxLength = in.number();
  countJointSetup(joint, [&] { joint.setupRope(world, a, b, anchorA, anchorB, maxLength); });
}

void PhysicsSession::setupPulley(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  PhysicsWorld& world = pickPhysicsWorld(in);
  const PhysicsShape& a = jointEnd(in);
  const PhysicsShape& b = jointEnd(in);
  const Vec2f pulleyA = in.point();
  const Vec2f pulleyB = in.point();
  const Vec2f anchorA = in.point();
  const Vec2f anchorB = in.point();
  const float ratio = in.number();
  countJointSetup(
      joint, [&] { joint.setupPulley(world, a, b, pulleyA, pulleyB, anchorA, anchorB, ratio); });
}

// The runtime calls go to joints of every kind, alive or gone: the wrong kinds are refused.
void PhysicsSession::setLimits(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  const float lower = in.number();
  joint.setLimits(lower, in.number());
}

void PhysicsSession::enableLimits(PhysicsFuzzInput& in) {
  pickJoint(in).joint.enableLimits(in.flag("enabled"));
}

void PhysicsSession::setMotor(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  const float speed = in.number();
  joint.setMotor(speed, in.number());
}

void PhysicsSession::enableMotor(PhysicsFuzzInput& in) {
  pickJoint(in).joint.enableMotor(in.flag("enabled"));
}

void PhysicsSession::setMotorSpeed(PhysicsFuzzInput& in) {
  pickJoint(in).joint.setMotorSpeed(in.number());
}

void PhysicsSession::setSpring(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  const float frequencyHz = in.number();
  joint.setSpring(frequencyHz, in.number());
}

// What a joint reads of a finite world is finite.
void PhysicsSession::readJoint(PhysicsFuzzInput& in) {
  const JointAt at = pickJoint(in);
  const PhysicsJoint& joint = at.joint;
  static_cast<void>(joint.hasLimits());
  static_cast<void>(joint.isMotorEnabled());
  const float readings[] = {joint.getAngle(), joint.getTranslation(), joint.getSpeed(),
                            joint.getLength()};
  const Vec2f anchors[] = {joint.getAnchorA(), joint.getAnchorB()};
  if (std::all_of(std::begin(readings), std::end(readings),
                  [](float r) { return std::isfinite(r); }) &&
      finite(anchors[0]) && finite(anchors[1])) {
    return;
  }
  misread("joint slot " + std::to_string(at.slot) + " copy " + std::to_string(at.copy) +
          " reads an angle, translation, speed, length or anchor that is not finite");
}

void PhysicsSession::setLength(PhysicsFuzzInput& in) {
  PhysicsJoint& joint = pickJoint(in).joint;
  joint.setLength(in.number());
}

// The getters are called for what the sanitizers see of them, on joints alive or gone.
void PhysicsSession::getLength(PhysicsFuzzInput& in) {
  static_cast<void>(pickJoint(in).joint.getLength());
}

void PhysicsSession::getAnchors(PhysicsFuzzInput& in) {
  const PhysicsJoint& joint = pickJoint(in).joint;
  static_cast<void>(joint.getAnchorA());
  static_cast<void>(joint.getAnchorB());
}

void PhysicsSession::destroyJoint(PhysicsFuzzInput& in) { pickJoint(in).joint.destroy(); }

void PhysicsSession::drawJoint(PhysicsFuzzInput& in) {
  const PhysicsJoint& joint = pickJoint(in).joint;
  drawFrame([&] { joint.draw(); });
}

void PhysicsSession::copyJoint(PhysicsFuzzInput& in) {
  const JointAt at = pickJoint(in);
  JointSlot& slot = joints_[at.slot];
  if (slot.size() < MAX_COPIES) slot.push_back(std::make_unique<PhysicsJoint>(at.joint));
}

void PhysicsSession::assignJoint(PhysicsFuzzInput& in) {
  PhysicsJoint& to = pickJoint(in).joint;
  const JointSlot& from = joints_[in.pick("from joint slot", JOINT_SLOTS)];
  if (from.empty()) return;
  to = *from[in.pick("from copy", from.size())];
}

void PhysicsSession::dropJoint(PhysicsFuzzInput& in) {
  const JointAt at = pickJoint(in);
  JointSlot& slot = joints_[at.slot];
  slot.erase(slot.begin() + static_cast<std::ptrdiff_t>(at.copy));
}

// Grabs at a shape slot's first copy, where its body is, or at a point read for the purpose.
void PhysicsSession::grab(PhysicsFuzzInput& in) {
  const std::size_t slot = in.pick("at shape slot", SHAPE_SLOTS + 1);
  PhysicsWorld& world = pickPhysicsWorld(in);
  const Vec2f point = in.point();
  const bool atShape = slot < SHAPE_SLOTS && !shapes_[slot].empty();
  drag_.grab(world, atShape ? shapes_[slot].front().shape->getPosition() : point);
  // A grab makes the ground when it needs it; asking for it now counts it once either way.
  if (world.getWorld() != nullptr) askGround(world);
}

void PhysicsSession::moveTo(PhysicsFuzzInput& in) { drag_.moveTo(in.point()); }

void PhysicsSession::release(PhysicsFuzzInput&) { drag_.release(); }

void PhysicsSession::setDragSetting(PhysicsFuzzInput& in) {
  float* settings[] = {&drag_.frequencyHz, &drag_.dampingRatio, &drag_.maxAcceleration};
  float* setting = settings[in.pick("setting", std::size(settings))];
  *setting = in.number();
}

}  // namespace

void printFuzzCounts() {
  std::fprintf(stderr,
               "physics_fuzzer: %zu inputs, %zu calls, %zu calls from events, %zu steps, "
               "%zu bodies and %zu joints made by set-ups\n",
               g_counts.inputs, g_counts.calls, g_counts.eventCalls, g_counts.steps,
               g_counts.bodiesMade, g_counts.jointsMade);
}

}  // namespace reliability

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace reliability;
  // Every input starts alike: the layer's refusals unprinted (they are expected here), and the
  // circles' colours drawn from one seed.
  platform::setLogLevel(platform::LogLevel::Silent);
  platform::seedRandom(1);
  static std::FILE* const trace = std::getenv("PHYSICS_FUZZ_TRACE") != nullptr ? stderr : nullptr;
  Counts counts;
  {
    PhysicsSession session(trace);
    session.run({data, size});
    counts = session.counts;
  }
  ++g_counts.inputs;
  g_counts.calls += counts.calls;
  g_counts.eventCalls += counts.eventCalls;
  g_counts.steps += counts.steps;
  g_counts.bodiesMade += counts.bodiesMade;
  g_counts.jointsMade += counts.jointsMade;
  return 0;
}
