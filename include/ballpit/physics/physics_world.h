// The physics world: owns the Box2D world, steps it at a fixed rate, builds walls, reports
// contacts as events and follows the joints made in it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <box2d/box2d.h>

#include "ballpit/physics/physics_contact.h"
#include "ballpit/physics/physics_debug_render.h"
#include "ballpit/physics/physics_joint.h"
#include "ballpit/physics/physics_shape.h"
#include "ballpit/platform/event.h"
#include "ballpit/platform/geometry.h"

struct PendingShapeEvent;
struct PendingShapeEvents;

/// What the contact events carry. Both fixtures belong to the world and are valid only
/// while the event is being raised.
struct PhysicsContactArgs {
  b2Fixture* fixtureA = nullptr;
  b2Fixture* fixtureB = nullptr;
};

/// Owns one b2World. Call `init` first; before it, every operation does nothing.
/// When this object goes, or `init` is called again, every body and joint of the world goes
/// with it; `joints` tells the shapes and joints made in it, which from then on have no body
/// or joint and touch nothing. Not copyable. Main thread only.
///
/// Values out of range (physics_limits.h) are refused with
/// "PhysicsWorld :: <operation> : - <reason> -" at Error and change nothing.
///
/// Inside a contact event. The events are raised while Box2D steps (`update`), and while it
/// destroys a body whose contacts touch (`PhysicsShape::destroy`) or drops them as the body
/// changes its kind (`PhysicsShape::setKinematic`). There:
/// - `destroy` on a shape or a joint (and a drag's `release`) is deferred: every copy has no
///   body or joint from that moment, and the world destroys it when the step returns from
///   `update` (or when the destruction in progress ends), joints first. Its own contact
///   events are raised then, and may defer more;
/// - making a body or a joint (any shape's `setup`, a joint's set-up, a drag's `grab`,
///   `createBounds`, the first `ground`), moving a body (`setPosition`), `init` and `update`
///   are refused at Error with "- world is stepping -" or "- world is destroying a body -";
/// - everything else (velocities, forces, gravity, filters, reading positions, queries,
///   drawing) works as anywhere else;
/// - this object itself must not be destroyed there: its destructor cannot refuse, and it would
///   free the world under Box2D's feet.
/// Each shape's own events (PhysicsShape::events) come later, from `update` once the step is
/// over, where nothing is refused.
///
/// The layer keeps each body's user data: it links the body to the shape over it, so that
/// contacts and queries name shapes. A body made directly through Box2D must leave it 0; such a
/// body is named by a shape of its own.
class PhysicsWorld : public b2ContactListener {
 public:
  PhysicsWorld();
  /// Frees the world with every body, fixture and contact in it; raises no contact event.
  ~PhysicsWorld() override;

  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Called by Box2D inside `update` (or when a touching body is destroyed); raise
  /// `contactStartEvents` / `contactEndEvents` with this object as sender.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  /// Called by Box2D inside `update` once a contact is solved: records its hit for the shapes
  /// that hear them (PhysicsShapeEvents).
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

  /// Creates the world: gravity (0, 5) m/s², sleeping allowed, 60 steps per second,
  /// 40 velocity and 20 position iterations, no bounds, `joints` attached as its destruction
  /// listener. A second call frees the earlier world and all its bodies first (shapes that
  /// refer to them must not be used again; its joints read as gone) and resets every setting
  /// above.
  void init();
  /// Sets the world's gravity in m/s² (not the `gravity` field) and wakes every body. Refuses
  /// gravity that is not finite or above LARGEST_ACCELERATION_M_PER_S2.
  void setGravity(float x, float y);
  /// Wakes every body that is asleep; an awake body keeps its sleep timer.
  void wakeupShapes();
  /// Steps per second; each `update` advances 1 / fps seconds. `init` resets it to 60. Refuses
  /// a rate outside SLOWEST_STEP_RATE to FASTEST_STEP_RATE (0 and negative rates among them).
  void setFps(float fps);
  /// The Box2D world, owned by this object; null before `init`.
  b2World* getWorld();
  /// Advances the world by exactly one step of 1 / fps seconds, then destroys what was
  /// destroyed inside the step. Refuses an `fps` set out of range directly.
  void update();
  /// Steps the world in real time, for a toy whose frames do not come at its step rate: adds
  /// `elapsedSeconds` (the time since the last call) to the time not yet stepped, and takes as
  /// many `update` steps of 1 / fps as fit, but at most `maxStepsPerAdvance`; when they do not
  /// all fit, the time left is dropped, so that a slow frame cannot make the next one slower
  /// still. Returns the steps
  /// taken. Refuses an elapsed time that is negative or not finite, and does nothing before
  /// `init`.
  int advance(double elapsedSeconds);
  /// The time `advance` has left unstepped, as a fraction of one step, from 0 to 1.
  float getStepFraction() const;

  // The queries work anywhere, inside contact events too, where a shape destroyed there is
  // not found any more. Each result is a copy over its body, with no `alive` set; a body that
  // no shape holds (the walls) is given a shape of its own. Before `init` they find nothing,
  // and a point that is not workable is refused at Error, with
  // "PhysicsWorld :: <query> : - <point> must be finite and within 3e+13 px of the origin -",
  // the point named "point", "corner", "start" or "end".

  /// The shapes that contain pointPx (window pixels), on their outline too, sensors included,
  /// each body once, in no set order. An edge, being lines, contains no point.
  std::vector<PhysicsShape> shapesAt(platform::Vec2f pointPx);
  /// The shapes that overlap the rectangle between two opposite corners (window pixels),
  /// sensors included, each body once, in no set order. A shape counts when some of it as it
  /// is drawn (a circle's disc, a box's or a polygon's area, an edge's segments) lies inside
  /// the rectangle or on its edge: one that only touches the edge counts. The thin skin (0.3 px)
  /// that Box2D keeps around polygons and edges does not. A rectangle without width or height
  /// is a segment, or a point.
  std::vector<PhysicsShape> shapesIn(platform::Vec2f cornerPx, platform::Vec2f oppositeCornerPx);
  /// The first shape along the ray from fromPx to toPx (window pixels), sensors aside, where
  /// the ray enters it. A shape that contains the start is not met, since the ray leaves it
  /// rather than enters it (shapesAt finds it there); an edge is met from either side. None
  /// when the ray meets nothing, and for a ray of length 0 (or one so short that its squared
  /// length in metres is 0 in single precision, which Box2D cannot cast). A ray longer than
  /// LARGEST_SIZE_M (300,000 px) is first cut to the box around the solid shapes, so that
  /// single precision still tells their sides apart: that costs a look at every shape.
  std::optional<PhysicsRayHit> rayCast(platform::Vec2f fromPx, platform::Vec2f toPx);
  /// Every shape along that ray, as `rayCast` meets them, nearest first, each body once (where
  /// the ray first meets it).
  std::vector<PhysicsRayHit> rayCastAll(platform::Vec2f fromPx, platform::Vec2f toPx);

  /// Makes one static body with four edges along the rectangle (x, y, w, h) given in
  /// window pixels: right, left, top, bottom. Does nothing before `init`. A negative width or
  /// height spans the other way; corners that are not workable points, and a width or height
  /// whose size is outside SMALLEST_SIZE_M to LARGEST_SIZE_M, are refused.
  void createBounds(float x, float y, float w, float h);
  /// A shape over the world's ground, for joints between a shape and the world: a static body
  /// at the origin without fixtures (PhysicsJointTracker::ground), so anchors in window pixels
  /// are points on it. It is made on the first call, adding one body to the world, and is the
  /// same body on every call until the world goes. It is not `groundBody`, because Box2D
  /// keeps jointed bodies from colliding: a shape jointed to the walls would pass through
  /// them. Without a body before `init`, and inside a step before its first call. Its
  /// `destroy` is refused.
  PhysicsShape ground();

  /// Steps per second.
  float fps = 60;
  int velocityIterations = 40;
  int positionIterations = 20;
  /// The gravity `init` creates the world with, in m/s²; z is unused. Read only by `init`.
  platform::Vec3f gravity;
  /// The Box2D world; null before `init`.
  std::unique_ptr<b2World> world;
  /// Attached to the world by `init` with the shapes flag; nothing asks it to draw.
  PhysicsDebugRender debugRender;
  /// Whether resting bodies may fall asleep.
  bool allowSleep = true;
  /// True once `init` has made the world.
  bool worldCreated = false;
  /// The static body of the latest `createBounds`; belongs to the world.
  b2Body* groundBody = nullptr;
  /// Follows the bodies and joints made through the physics layer in `world`, defers their
  /// destruction while Box2D cannot take it, and holds the joints' ground.
  PhysicsJointTracker joints;
  /// The most steps one `advance` takes; from 1 up. `init` resets it to 5.
  int maxStepsPerAdvance = 5;
  /// When set, shapes draw between their poses of the last two steps (getDrawPosition), at the
  /// fraction of a step that `advance` has left: smooth motion at any frame rate, one step
  /// behind. Read by the next `update` or `advance`; `init` resets it to false.
  bool interpolate = false;
  /// Raised when two fixtures begin to touch.
  platform::Event<PhysicsContactArgs> contactStartEvents;
  /// Raised when two fixtures stop touching.
  platform::Event<PhysicsContactArgs> contactEndEvents;

 private:
  /// Records a touch that starts or ends for the shapes that hear it.
  void recordTouch(b2Contact* contact, bool starting);
  /// Keeps `event` for each side of `contact` that hears it, naming the other side.
  void recordForHearers(PendingShapeEvent event, b2Contact* contact, bool hearA, bool hearB);
  /// Hands the shapes their events recorded since the last delivery.
  void deliverShapeEvents();
  /// Keeps every shape's pose as it is before a step, for drawing between steps.
  void rememberPoses();

  /// What the shapes will hear once the step is over.
  std::unique_ptr<PendingShapeEvents> pending_;
  /// Time `advance` has not yet stepped, in seconds.
  double unstepped_ = 0;
};
