// The world's queries: the shapes at a point, in a rectangle and along a ray.
#include "ballpit/physics/physics_world.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include <box2d/b2_distance.h>

#include "ballpit/physics/physics_limits.h"
#include "ballpit/physics/pixels.h"
#include "links.h"
#include "value_checks.h"

using platform::Vec2f;

namespace {

/// Half the side of the box queried around a point, in metres: Box2D's tree finds the
/// fixtures whose boxes overlap it, and TestPoint then decides.
constexpr float POINT_BOX_HALF_SIDE_M = 0.001f;

/// How close a shape must come to the rectangle to overlap it, in metres: b2TestOverlap's own
/// margin, which takes in a shape that only touches the rectangle's edge.
constexpr float OVERLAP_MARGIN_M = 10 * b2_epsilon;

/// Whether the shapes have let go of `body`: one destroyed inside a step or a destruction
/// stays in the world until that is over, and is nobody's shape any more.
bool isGone(b2Body* body) {
  const auto* link = reinterpret_cast<const PhysicsBodyLink*>(body->GetUserData().pointer);
  return link != nullptr && link->body == nullptr;
}

/// The bodies of the fixtures that `accepts` takes, each once, in the order Box2D finds them.
/// A chain's fixture is reported once for each segment near the box, and the walls have four
/// fixtures: each fixture is asked once, and a body found is not asked again.
template <class Accepts>
class BodiesFound : public b2QueryCallback {
 public:
  explicit BodiesFound(Accepts accepts) : accepts_(std::move(accepts)) {}

  bool ReportFixture(b2Fixture* fixture) override {
    b2Body* body = fixture->GetBody();
    if (seen_.contains(body) || !asked_.insert(fixture).second || isGone(body)) return true;
    if (accepts_(*fixture)) {
      seen_.insert(body);
      bodies.push_back(body);
    }
    return true;
  }

  std::vector<b2Body*> bodies;

 private:
  Accepts accepts_;
  std::unordered_set<const b2Body*> seen_;
  std::unordered_set<const b2Fixture*> asked_;
};

template <class Accepts>
std::vector<b2Body*> bodiesIn(const b2World& world, const b2AABB& box, Accepts accepts) {
  BodiesFound<Accepts> found(std::move(accepts));
  world.QueryAABB(&found, box);
  return std::move(found.bodies);
}

/// Whether a child of `fixture` comes within OVERLAP_MARGIN_M of `area` (world metres). Only
/// a circle's radius counts: the skin Box2D keeps around polygons and edges to collide them is
/// not part of the shape as it is drawn.
bool overlaps(const b2Fixture& fixture, const b2AABB& area) {
  const b2Shape* shape = fixture.GetShape();
  const b2Transform& transform = fixture.GetBody()->GetTransform();
  b2DistanceInput input;
  input.transformA.SetIdentity();
  input.transformB = transform;
  input.useRadii = true;
  for (int32 child = 0; child < shape->GetChildCount(); ++child) {
    b2AABB childBox;
    shape->ComputeAABB(&childBox, transform, child);
    // The child lies inside its box, so it meets the area where it meets their common part;
    // that part is no larger than the child, which keeps the distance algorithm's products
    // in range and its rounding small however large the area.
    const b2Vec2 lo = b2Max(area.lowerBound, childBox.lowerBound);
    const b2Vec2 hi = b2Min(area.upperBound, childBox.upperBound);
    if (lo.x > hi.x || lo.y > hi.y) continue;
    // A part without width or height is a segment, or a point.
    const b2Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const b2Vec2 segment[2] = {lo, hi};
    if (lo.x < hi.x && lo.y < hi.y) {
      input.proxyA.Set(corners, 4, 0);
    } else {
      input.proxyA.Set(segment, lo == hi ? 1 : 2, 0);
    }
    // Set in place: a chain's segment lies in the proxy's own buffer.
    input.proxyB.Set(shape, child);
    if (shape->GetType() != b2Shape::e_circle) input.proxyB.m_radius = 0;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    if (output.distance < OVERLAP_MARGIN_M) return true;
  }
  return false;
}

/// A point where a ray meets a fixture.
struct FixtureHit {
  b2Body* body;
  b2Vec2 point;
  b2Vec2 normal;
  float fraction;
};

/// The nearest solid fixture along the ray.
class NearestHit : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    if (fixture->IsSensor() || isGone(fixture->GetBody())) return -1;
    if (!hit || fraction < hit->fraction) {
      hit = FixtureHit{fixture->GetBody(), point, normal, fraction};
    }
    // Clipped there, the ray reports only what lies nearer.
    return fraction;
  }

  std::optional<FixtureHit> hit;
};

/// Every solid fixture along the ray, in the order Box2D finds them.
class AllHits : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    if (fixture->IsSensor() || isGone(fixture->GetBody())) return -1;
    hits.push_back({fixture->GetBody(), point, normal, fraction});
    return 1;
  }

  std::vector<FixtureHit> hits;
};

/// The part of a ray that Box2D is asked to cast, and where it lies along the whole ray.
struct RaySpan {
  b2Vec2 from;
  b2Vec2 to;
  double start = 0;
  double end = 1;

  /// A fraction along the part as a fraction along the whole ray.
  float alongWholeRay(float fraction) const {
    return static_cast<float>(start + (end - start) * fraction);
  }
};

/// The box around every solid shape that is not gone, or none when there is none.
std::optional<b2AABB> solidBounds(b2World& world) {
  std::optional<b2AABB> bounds;
  for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (isGone(body)) continue;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), child);
        if (bounds) {
          bounds->Combine(box);
        } else {
          bounds = box;
        }
      }
    }
  }
  return bounds;
}

/// The part of the ray from `from` to `to` (metres) to cast, or none when it can meet nothing.
/// Box2D casts in single precision by fractions of the ray: along a ray far longer than any
/// shape, fractions no longer tell a shape's near side from its far side, and thin shapes are
/// missed. Such a ray is cut to the box around the solid shapes first (in double precision).
/// Box2D's tree asserts that the part's squared length, as it computes it, is above 0.
std::optional<RaySpan> spanToCast(b2World& world, b2Vec2 from, b2Vec2 to) {
  RaySpan span{from, to};
  if ((to - from).Length() > LARGEST_SIZE_M) {
    const std::optional<b2AABB> bounds = solidBounds(world);
    if (!bounds) return std::nullopt;
    const double p[2] = {from.x, from.y};
    const double d[2] = {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y};
    // A metre wider, so that a cut end never lies on a shape's outline.
    const double lo[2] = {bounds->lowerBound.x - 1.0, bounds->lowerBound.y - 1.0};
    const double hi[2] = {bounds->upperBound.x + 1.0, bounds->upperBound.y + 1.0};
    for (int axis = 0; axis < 2; ++axis) {
      if (d[axis] == 0) {
        if (p[axis] < lo[axis] || p[axis] > hi[axis]) return std::nullopt;
        continue;
      }
      const double a = (lo[axis] - p[axis]) / d[axis];
      const double b = (hi[axis] - p[axis]) / d[axis];
      span.start = std::max(span.start, std::min(a, b));
      span.end = std::min(span.end, std::max(a, b));
    }
    if (span.start > span.end) return std::nullopt;
    const auto at = [&](double t) {
      return b2Vec2(static_cast<float>(p[0] + t * d[0]), static_cast<float>(p[1] + t * d[1]));
    };
    span.from = at(span.start);
    span.to = at(span.end);
  }
  if (!((span.to - span.from).LengthSquared() > 0)) return std::nullopt;
  return span;
}

}  // namespace

std::vector<PhysicsShape> PhysicsWorld::shapesAt(Vec2f pointPx) {
  std::vector<PhysicsShape> shapes;
  if (!world) return shapes;
  const b2Vec2 point = pixelsToMetres(pointPx);
  if (!isWorkablePoint({"PhysicsWorld", "shapesAt"}, point, "point")) return shapes;
  const b2Vec2 half(POINT_BOX_HALF_SIDE_M, POINT_BOX_HALF_SIDE_M);
  const b2AABB box{point - half, point + half};
  const auto contains = [point](const b2Fixture& fixture) { return fixture.TestPoint(point); };
  for (b2Body* body : bodiesIn(*world, box, contains)) {
    shapes.push_back(PhysicsShape::sharing(joints.linkOf(body)));
  }
  return shapes;
}

std::vector<PhysicsShape> PhysicsWorld::shapesIn(Vec2f cornerPx, Vec2f oppositeCornerPx) {
  std::vector<PhysicsShape> shapes;
  if (!world) return shapes;
  const Caller caller{"PhysicsWorld", "shapesIn"};
  const b2Vec2 corner = pixelsToMetres(cornerPx);
  const b2Vec2 opposite = pixelsToMetres(oppositeCornerPx);
  if (!isWorkablePoint(caller, corner, "corner") || !isWorkablePoint(caller, opposite, "corner")) {
    return shapes;
  }
  const b2AABB box{b2Min(corner, opposite), b2Max(corner, opposite)};
  const auto meets = [&box](const b2Fixture& fixture) { return overlaps(fixture, box); };
  for (b2Body* body : bodiesIn(*world, box, meets)) {
    shapes.push_back(PhysicsShape::sharing(joints.linkOf(body)));
  }
  return shapes;
}

std::optional<PhysicsRayHit> PhysicsWorld::rayCast(Vec2f fromPx, Vec2f toPx) {
  if (!world) return std::nullopt;
  const Caller caller{"PhysicsWorld", "rayCast"};
  const b2Vec2 from = pixelsToMetres(fromPx);
  const b2Vec2 to = pixelsToMetres(toPx);
  if (!isWorkablePoint(caller, from, "start") || !isWorkablePoint(caller, to, "end")) {
    return std::nullopt;
  }
  const std::optional<RaySpan> span = spanToCast(*world, from, to);
  if (!span) return std::nullopt;
  NearestHit nearest;
  world->RayCast(&nearest, span->from, span->to);
  if (!nearest.hit) return std::nullopt;
  const FixtureHit& hit = *nearest.hit;
  return PhysicsRayHit{PhysicsShape::sharing(joints.linkOf(hit.body)),
                       metresToPixels(hit.point),
                       {hit.normal.x, hit.normal.y},
                       span->alongWholeRay(hit.fraction)};
}

std::vector<PhysicsRayHit> PhysicsWorld::rayCastAll(Vec2f fromPx, Vec2f toPx) {
  std::vector<PhysicsRayHit> hits;
  if (!world) return hits;
  const Caller caller{"PhysicsWorld", "rayCastAll"};
  const b2Vec2 from = pixelsToMetres(fromPx);
  const b2Vec2 to = pixelsToMetres(toPx);
  if (!isWorkablePoint(caller, from, "start") || !isWorkablePoint(caller, to, "end")) {
    return hits;
  }
  const std::optional<RaySpan> span = spanToCast(*world, from, to);
  if (!span) return hits;
  AllHits all;
  world->RayCast(&all, span->from, span->to);
  std::stable_sort(all.hits.begin(), all.hits.end(), [](const FixtureHit& a, const FixtureHit& b) {
    return a.fraction < b.fraction;
  });
  std::unordered_set<const b2Body*> seen;
  for (const FixtureHit& hit : all.hits) {
    // Nearest first, so a body's first hit is where the ray first meets it.
    if (!seen.insert(hit.body).second) continue;
    hits.push_back({PhysicsShape::sharing(joints.linkOf(hit.body)),
                    metresToPixels(hit.point),
                    {hit.normal.x, hit.normal.y},
                    span->alongWholeRay(hit.fraction)});
  }
  return hits;
}
