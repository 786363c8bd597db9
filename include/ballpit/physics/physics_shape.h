// The base of every drawable physics shape: material settings, Box2D definitions and a
// pixel-based face on one Box2D body.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include <box2d/box2d.h>

#include "ballpit/platform/color.h"
#include "ballpit/platform/geometry.h"
#include "ballpit/platform/image.h"

struct PhysicsBodyLink;
struct PhysicsShapeEvents;

/// A value object over one Box2D body. Copies share one link to the body: they all see it,
/// and once it has gone (`destroy` on any copy, the world freed or made again) none of them
/// has a body and no operation touches it. Destroying a shape object leaves its body in the
/// world, unless `alive` is set on it and on no other copy still there: the last copy with
/// `alive` set to go takes the body with it, once. The body belongs to its b2World and ends
/// through `destroy` or with the world.
///
/// Every value is checked before it reaches Box2D (physics_limits.h): a value out of range is
/// refused with "<Class> :: <operation> : - <reason> -" at Error, and changes nothing. Main
/// thread only. Inside a world step (a contact event) `destroy` is deferred to the step's end;
/// making a body and moving one are refused (PhysicsWorld tells what may be done there).
///
/// To wake a body means: if it is asleep, wake it with a fresh sleep timer; an awake body
/// keeps its timer. Static bodies have no sleep state: they count as awake.
class PhysicsShape {
 public:
  /// Definitions with Box2D's defaults.
  PhysicsShape();
  /// Calls `destroy` when `alive` is set and on no other copy of the body; nothing when the
  /// body has already gone.
  virtual ~PhysicsShape();
  /// Every field copied; the copy shares the body.
  PhysicsShape(const PhysicsShape& other);
  /// Lets go of this shape's body as the destructor does, then copies every field of `other`
  /// and shares its body.
  PhysicsShape& operator=(const PhysicsShape& other);

  /// A hook for subclasses; does nothing here.
  virtual void create();
  /// Restitution for the next fixture made by `setup`.
  virtual void setBounce(float bounce);
  /// Density (kg/m²) for the next fixture made by `setup`.
  virtual void setDensity(float density);
  /// Friction for the next fixture made by `setup`.
  virtual void setFriction(float friction);
  /// Sets density, bounce and friction for the next `setup`.
  virtual void setPhysics(float density, float bounce, float friction);
  /// Applies the filter to every fixture of the body (the stored `fixtureDef` filter is
  /// not changed). Without a body it does nothing and logs nothing.
  virtual void setFilterData(b2Filter filter);
  /// Switches the body's response to the world's gravity (gravity scale 1 or 0), waking it
  /// if asleep, and remembers the choice for bodies made later. Works without a body too.
  virtual void enableGravity(bool enabled);
  /// Fixed rotation for bodies made later.
  virtual void setFixedRotation(bool fixed);
  /// Angular damping for bodies made later.
  virtual void setRotationFriction(float damping);
  /// Impacts slower than this, in m/s, do not bounce (restitution.h): for the fixtures made
  /// later and every fixture of the body now. A new shape has Box2D's 1 m/s. Refuses a value
  /// that is not from 0 to LARGEST_SPEED_M_PER_S.
  void setRestitutionThreshold(float metresPerSecond);
  /// A sensor collides with nothing and still reports its touches (PhysicsShapeEvents, and the
  /// world's contact events): for the fixtures made later and every fixture of the body now.
  /// Refused inside a step ("- world is stepping -"), where Box2D has already sorted the
  /// body's contacts into those it solves and those it does not.
  void setSensor(bool sensor);
  /// Collision filtering, for the fixtures made later and every fixture of the body now (which
  /// is woken, so that the next step looks at its contacts again). Two shapes in one group
  /// collide always when the group is positive and never when it is negative; otherwise (a
  /// group of 0, or groups that differ) they collide when each one's categories meet the
  /// other's mask. A new shape, like the walls of `createBounds`, has category 0x0001, mask
  /// 0xFFFF and group 0: it collides with everything. A ghost that passes through the walls but
  /// lands on a floor of its own takes a mask without 0x0001 and the floor's category; a team
  /// that does not hit itself shares one negative group.
  void setCategories(std::uint16_t categoryBits);
  void setCollidesWith(std::uint16_t maskBits);
  void setGroup(std::int16_t group);
  /// A kinematic body moves by its velocities alone: forces, gravity and collisions do not move
  /// it, and it pushes dynamic bodies aside (a moving platform). For the body now and bodies
  /// made later; `false` gives the body back the kind its material chose (static when `density`
  /// was 0, dynamic otherwise). Wakes the body. A change of the body's kind is refused inside
  /// a step and inside the contact events of a destruction, where Box2D cannot drop contacts.
  void setKinematic(bool kinematic);
  /// Damping as Box2D means it: each second the linear (or angular) velocity loses about that
  /// many times itself, smoothly (0 for none). For the body now and bodies made later; refuses
  /// a value that is not from 0 to LARGEST_COEFFICIENT.
  void setLinearDamping(float damping);
  void setAngularDamping(float damping);
  /// A bullet is kept from tunnelling through other moving bodies, not only through static
  /// ones: for small fast bodies. For the body now and bodies made later.
  void setBullet(bool bullet);
  /// The angular velocity in degrees per second, clockwise on the screen (y points down).
  /// Wakes the body unless zero. Does nothing on a static body or without a body; refuses a turn
  /// faster than LARGEST_TURN_RAD_PER_S (5729578 degrees a second) or not finite.
  void setAngularVelocity(float degreesPerSecond);
  /// The angular velocity in degrees per second; 0 without a body.
  float getAngularVelocity() const;
  /// The linear velocity in metres per second, as `setVelocity` takes it; (0, 0) without a body.
  platform::Vec2f getVelocity() const;
  /// The body's mass in kg; 0 without a body and for static and kinematic bodies.
  float getMass() const;
  /// What this shape hears of the shapes it touches (physics_contact.h). Shared by every copy
  /// of the shape, and kept by the bodies later `setup` calls make. Subscribing costs nothing
  /// for the shapes that do not.
  PhysicsShapeEvents& events();
  /// Whether the two are copies of one shape, sharing one body (or both without a body ever).
  friend bool operator==(const PhysicsShape& a, const PhysicsShape& b) {
    return a.link_ == b.link_;
  }
  /// Where `draw` paints the body: its position and angle, or while its world interpolates
  /// (PhysicsWorld::interpolate), the pose between its last two steps that the time left over
  /// from `PhysicsWorld::advance` points at. Without a body (0, 0) and 0.
  platform::Vec2f getDrawPosition() const;
  float getDrawRotation() const;
  /// Moves the body's origin to (x, y) pixels with angle 0, stops it (unless static) and
  /// wakes it. Without a body logs "- Body is NULL -" at Notice; refused inside a step.
  virtual void setPosition(float x, float y);
  virtual void setPosition(platform::Vec2f positionPx);
  /// Sets the linear velocity in metres per second (no pixel conversion); wakes the body
  /// unless the velocity is zero. Does nothing on a static body or without a body.
  virtual void setVelocity(float x, float y);
  virtual void setVelocity(platform::Vec2f velocity);
  /// Scales the current linear velocity once by (f, f) / (fx, fy); wakes the body unless the
  /// result is zero. The body's damping coefficients are not touched.
  virtual void setDamping(float f);
  virtual void setDamping(float fx, float fy);
  /// Adds force × scale (newtons, no conversion) at the body's origin; wakes the body.
  /// Dynamic bodies only.
  virtual void addForce(platform::Vec2f force, float scale);
  /// Applies the impulse impulsePx / 30 at `pointM`, a world point in metres; wakes the
  /// body. Dynamic bodies only.
  virtual void addImpulseForce(platform::Vec2f impulsePx, platform::Vec2f pointM);
  /// When threshold (m²) > squared distance (m²) from `pointPx` to the body's origin, adds
  /// strength × (origin − point) at the centre of mass; wakes the body. Dynamic bodies only.
  virtual void addRepulsionForce(platform::Vec2f pointPx, float threshold, float strength);
  /// Removes the body from its world (Box2D frees it and its fixtures); `body` becomes
  /// null and `dead` true, and no copy has a body any more. Without a body logs
  /// "- body is not defined -" at Error and "- must have a valid world -" at Notice. Inside a
  /// step, or inside a contact event that destroying another body raised, the body goes when
  /// that ends; no copy has it from now on. The world's ground (PhysicsWorld::ground) is
  /// refused.
  virtual void destroy();
  /// Does nothing here.
  virtual void update();
  /// Does nothing here; subclasses paint themselves.
  virtual void draw();
  /// Whether `draw` lays the white overlay (alpha 100) over a circle, rectangle or polygon
  /// while its body sleeps: on unless switched off, and copied with the shape. Switched off,
  /// the shape draws the same asleep as awake. An edge has no overlay.
  void setSleepOverlay(bool shown) { sleepOverlay_ = shown; }
  bool hasSleepOverlay() const { return sleepOverlay_; }
  /// An image that `draw` paints in place of a circle's, rectangle's or polygon's fill,
  /// following the body: stretched over the shape's extent in the body's frame (a
  /// rectangle's width x height, a circle's bounding square, a polygon's bounding box), its
  /// top-left corner at the extent's top-left while the body is unturned, and in white, so
  /// as it is, whatever the shape's colour. The sleeping overlay is still the shape's own
  /// outline filled. An empty image (the default) paints the fill again. Copied with the
  /// shape, as the colour is; copies share the image's pixels. An edge draws no image.
  void setImage(const platform::Image& image) { image_ = image; }
  const platform::Image& getImage() const { return image_; }

  /// The body's origin in pixels; (0, 0) without a body.
  platform::Vec2f getPosition() const;
  /// The body's angle in degrees, not reduced to one turn; 0 without a body.
  float getRotation() const;
  /// True with a body; otherwise logs "- body is not defined -" at Error.
  bool isBody() const;
  /// The body, or null, without a message: null before `setup`, and on every copy once the
  /// body has gone. Unlike the field `body`, never a body that has gone.
  b2Body* getBody() const;
  /// True when the body is asleep; without a body logs "- body is not defined -" at Error
  /// twice and yields false.
  bool isSleeping() const;

  /// Filled by a subclass's `setup` and handed to b2Body::CreateFixture; its shape is null
  /// outside `setup`.
  b2FixtureDef fixtureDef;
  /// Filled by a subclass's `setup` and handed to b2World::CreateBody.
  b2BodyDef bodyDef;
  /// The body made by the latest `setup`; not owned. Valid only while `isBody()` is true:
  /// after `destroy` on another copy, or once the world has gone, it still holds the freed
  /// body. The layer's operations go by the copies' shared link, never by this field.
  b2Body* body = nullptr;
  /// Set once `destroy` has removed the body.
  bool dead = false;
  /// When set, the destructor removes the body.
  bool alive = false;
  /// Material for the next fixture: density (kg/m²), restitution, friction.
  float density = 0;
  float bounce = 0;
  float friction = 0;

 protected:
  /// Wakes the body if it is asleep; the timer of an awake body is kept.
  void wakeBody();
  /// Makes `body` at `positionM` (metres) with one fixture of each of `shapes` from the
  /// material settings: dynamic, or static when `density` is exactly 0 or `alwaysStatic` is
  /// set (the fixtures' density is then 0). Refuses, in `className`'s setup, a world inside a
  /// step, and a body definition or material out of range; the shape then keeps what it had.
  /// Returns whether it made the body. The world must not be null.
  bool createBody(std::string_view className, b2World* world, b2Vec2 positionM,
                  std::initializer_list<const b2Shape*> shapes, bool alwaysStatic = false);
  /// Without a body, logs "- body is not defined -" at Error and returns false. Otherwise
  /// pushes the matrix and moves it to the body's origin and angle, and returns true: what
  /// follows is drawn in the body's frame, in pixels, until the caller's popMatrix.
  bool pushBodyTransform() const;
  /// Paints a shape at the body's position and angle in `color`, and again in white at alpha
  /// 100 over it while the body sleeps: `paint` draws it in the body's frame, in pixels, in
  /// the current colour. The colour stays `color`; the matrix and the style are restored.
  /// Without a body logs "- body is not defined -" at Error and draws nothing.
  template <class Paint>
  void drawBody(platform::Color color, Paint paint) const {
    if (!pushBodyTransform()) return;
    setColorOfBody(color);
    paint();
    if (beginSleepOverlay()) paint();
    endBodyDrawing();
  }
  /// `drawBody`, with the image set by `setImage`, when there is one, painted over the
  /// rectangle `topLeftPx` to `topLeftPx` + `sizePx` of the body's frame instead of `paint`'s
  /// fill; the sleeping overlay is `paint` either way.
  template <class Paint>
  void drawBodyOrImage(platform::Color color, platform::Vec2f topLeftPx, platform::Vec2f sizePx,
                       Paint paint) const {
    if (image_.empty()) {
      drawBody(color, paint);
      return;
    }
    if (!pushBodyTransform()) return;
    drawImageOfBody(topLeftPx, sizePx);
    setColorOfBody(color);
    if (beginSleepOverlay()) paint();
    endBodyDrawing();
  }
  /// Paints `cornersPx`, a convex polygon in the body's frame, as `drawBodyOrImage` does, the
  /// image over the corners' bounding box.
  void drawFilled(std::span<const platform::Vec2f> cornersPx, platform::Color color) const;

 private:
  friend class PhysicsWorld;
  friend class PhysicsJointTracker;

  /// The steps of `drawBody` that need the drawing calls, which this header does not include.
  static void setColorOfBody(platform::Color color);
  /// The image in white over that rectangle; the style is restored.
  void drawImageOfBody(platform::Vec2f topLeftPx, platform::Vec2f sizePx) const;
  /// Saves the style and turns blending on; true, with the overlay's colour set, while the body
  /// sleeps.
  bool beginSleepOverlay() const;
  /// Restores the style and the matrix.
  static void endBodyDrawing();

  /// Destroys the body when `alive` is set on this copy and on no other.
  void releaseBody();
  /// Shares `link` from now on, and no longer the link it had.
  void linkTo(std::shared_ptr<PhysicsBodyLink> link);

  /// A shape over the body of `link`, as contacts and queries name it.
  static PhysicsShape sharing(std::shared_ptr<PhysicsBodyLink> link);

  /// Shared by every copy; null before the first `setup` that made a body.
  std::shared_ptr<PhysicsBodyLink> link_;
  /// Shared by every copy; made by the first `events`, and handed to each body's link.
  std::shared_ptr<PhysicsShapeEvents> events_;
  /// Set by `setKinematic`, for the bodies made later.
  bool kinematic_ = false;
  bool sleepOverlay_ = true;
  platform::Image image_;
};
