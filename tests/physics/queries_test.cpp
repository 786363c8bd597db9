// The world's queries against one known scene: the shapes at points and in rectangles, and
// along rays, with the shapes at the edges, the sensor, the walls and the refusals.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"
#include "refused_values.h"

namespace {

using namespace testsupport;
using platform::Vec2f;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

/// Every coordinate that an edge of the scene lies on is a multiple of 30 px, a whole number
/// of metres, so that the shapes' outlines are exact in single precision.
///
///   walls   the rectangle 0..900 x 0..600
///   disc    static, centre (210, 210), radius 60
///   box     static, 540..660 x 180..240
///   edge    from (120, 450) to (300, 450) to (300, 540)
///   sensor  static, 540..660 x 390..510
///   ball    dynamic, centre (600, 450), radius 30, inside the sensor
class QueryScene : public testing::Test {
 protected:
  // GoogleTest builds a new fixture and runs this before each test, so a test may destroy or add
  // shapes without touching another's scene. The world has to be made first, since the bounds and
  // the shapes are set up in it.
  void SetUp() override {
    makeWorld(world, 0, 0);
    world.createBounds(0, 0, 900, 600);
    // The trailing 0 is what sets the static disc apart from the ball below, which leaves that
    // argument out and is dynamic.
    disc = dropCircle(world, 210, 210, 60, 0);
    box.setup(world, 600, 210, 120, 60);
    const std::vector<Vec2f> corner{{120, 450}, {300, 450}, {300, 540}};
    edge.setup(world, corner);
    sensor.setSensor(true);
    sensor.setup(world, 600, 450, 120, 120);
    // The ball spans 570..630 x 420..480, wholly within the sensor, so a point or rectangle query
    // at its centre has to report both while a ray has to pass the sensor and report the ball.
    ball = dropCircle(world, 600, 450, 30);
  }

  /// What the scene calls `shape`.
  std::string nameOf(const PhysicsShape& shape) {
    // The walls have no member of their own to compare with, so they are recognised by the body
    // they belong to, the world's ground body.
    if (shape.getBody() == world.groundBody) return "walls";
    const std::pair<const char*, const PhysicsShape*> named[] = {
        {"disc", &disc}, {"box", &box}, {"edge", &edge}, {"sensor", &sensor}, {"ball", &ball}};
    for (const auto& [name, known] : named) {
      // Queries return shape objects of their own, so the match relies on the shapes' == and not
      // on the address of the member.
      if (shape == *known) return name;
    }
    // This keeps a shape that is no member of the fixture visible in the results, such as the
    // extra circle that the last test drops.
    return "unknown";
  }

  // The order of the query is kept, so a caller that does not care about order has to use an
  // unordered matcher.
  std::vector<std::string> namesOf(const std::vector<PhysicsShape>& shapes) {
    std::vector<std::string> names;
    for (const PhysicsShape& shape : shapes) names.push_back(nameOf(shape));
    return names;
  }

  // Declared before the shapes so that it is destroyed after them, as members go in reverse order.
  PhysicsWorld world;
  PhysicsCircle disc;
  PhysicsRect box;
  PhysicsEdge edge;
  PhysicsRect sensor;
  PhysicsCircle ball;
};

struct PointCase {
  // The name becomes part of the test's name, so it must be unique in its table and made only of
  // characters that GoogleTest accepts there, which rules out spaces and apostrophes.
  const char* name;
  Vec2f pointPx;
  std::vector<std::string> found;
};

// The outline of a solid shape counts as inside. The disc reaches x = 210 + 60 = 270, so (270,
// 210) finds it and (270.5, 210) does not. At 30 px a metre Box2D's polygon skin is 0.3 px, so x =
// 660.2 is inside the skin of the box yet 0.2 px off its side at 660, and finds nothing. Edges and
// walls enclose nothing, so not even a point on them finds them.
const PointCase POINTS[] = {
    {"DiscsCentre", {210, 210}, {"disc"}},
    {"OnTheDiscsRim", {270, 210}, {"disc"}},
    {"JustOutsideTheDiscsRim", {270.5f, 210}, {}},
    {"InsideTheBox", {600, 210}, {"box"}},
    {"OnTheBoxsCorner", {660, 240}, {"box"}},
    // Within the skin Box2D collides the box with, but not on the box.
    {"JustOutsideTheBox", {660.2f, 210}, {}},
    {"OnTheEdgeWhichHasNoInside", {210, 450}, {}},
    {"OnAWall", {0, 300}, {}},
    {"BallInsideTheSensor", {600, 450}, {"sensor", "ball"}},
    {"TheSensorAlone", {550, 400}, {"sensor"}},
    {"Nothing", {450, 300}, {}},
    {"OutsideTheWalls", {-300, -300}, {}},
};

class PointQueries : public QueryScene, public testing::WithParamInterface<PointCase> {};

TEST_P(PointQueries, FindTheShapesThatContainThePoint) {
  // Capturing from Verbose up makes the check below cover even the least severe lines, so a query
  // that succeeds has to be silent.
  LogCapture log(platform::LogLevel::Verbose);
  // The order in which shapes at one point come back is not part of what is tested, hence the
  // unordered match.
  EXPECT_THAT(namesOf(world.shapesAt(GetParam().pointPx)),
              UnorderedElementsAreArray(GetParam().found));
  EXPECT_THAT(log.lines, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(QueryScene, PointQueries, testing::ValuesIn(POINTS), ByName());

struct BoxCase {
  const char* name;
  // The two corners may be given in either order, as the case with the corners the other way round
  // shows.
  Vec2f cornerPx;
  Vec2f oppositePx;
  std::vector<std::string> found;
};

const BoxCase BOXES[] = {
    {"AroundTheDisc", {100, 100}, {300, 300}, {"disc"}},
    {"InsideTheDiscAwayFromItsCentre", {240, 200}, {250, 220}, {"disc"}},
    {"TouchingTheDiscsRim", {270, 100}, {330, 300}, {"disc"}},
    {"TouchingTheBoxsSide", {480, 180}, {540, 240}, {"box"}},
    {"WithinTheBoxsSkinOnly", {480, 180}, {539.8f, 240}, {}},
    {"CornersTheOtherWayRound", {660, 240}, {540, 180}, {"box"}},
    {"CrossingTheEdge", {200, 440}, {220, 460}, {"edge"}},
    {"InsideTheEdgesCornerTouchingNeither", {240, 470}, {280, 520}, {}},
    {"APointOnTheEdge", {210, 450}, {210, 450}, {"edge"}},
    {"ALineAcrossTheDisc", {150, 210}, {270, 210}, {"disc"}},
    {"BallAndSensor", {590, 440}, {610, 460}, {"sensor", "ball"}},
    {"AcrossTheRightWall", {880, 300}, {920, 320}, {"walls"}},
    {"TheWholeScene", {-30, -30}, {930, 630}, {"walls", "disc", "box", "edge", "sensor", "ball"}},
    {"Nothing", {400, 300}, {500, 350}, {}},
    // As far out as a point may lie: each shape is measured against the part of the rectangle
    // around it.
    {"AsLargeAsPointsGo",
     {-3e13f, -3e13f},
     {3e13f, 3e13f},
     {"walls", "disc", "box", "edge", "sensor", "ball"}},
    {"AThinStripAcrossEverything", {-3e13f, 200}, {3e13f, 220}, {"walls", "disc", "box"}},
};

class BoxQueries : public QueryScene, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxQueries, FindTheShapesThatOverlapTheRectangle) {
  LogCapture log(platform::LogLevel::Verbose);
  EXPECT_THAT(namesOf(world.shapesIn(GetParam().cornerPx, GetParam().oppositePx)),
              UnorderedElementsAreArray(GetParam().found));
  EXPECT_THAT(log.lines, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(QueryScene, BoxQueries, testing::ValuesIn(BOXES), ByName());

/// Where a ray meets one shape.
struct Met {
  // The name must be one that nameOf can return.
  std::string shape;
  Vec2f pointPx;
  // A unit vector pointing back from the surface towards the side the ray comes from, so a ray
  // travelling in +x meets a side with (-1, 0).
  Vec2f normal;
};

struct RayCase {
  const char* name;
  // Direction matters: the same line cast the other way meets the far sides, in reverse order.
  Vec2f fromPx;
  Vec2f toPx;
  /// Nearest first.
  std::vector<Met> met;
};

// A ray reports a shape once, at its nearest crossing. From (240, 400) to (340, 500) it crosses
// the edge at (290, 450) and again at (300, 460), but only the first is expected. Likewise the
// longest ray meets the walls at x = 0 and not again at 900. Sensors are passed through: the ray
// at y = 450 enters the sensor at 540 but first meets the ball at 600 - 30 = 570.
const RayCase RAYS[] = {
    {"ToTheDisc", {30, 210}, {400, 210}, {{"disc", {150, 210}, {-1, 0}}}},
    {"ThroughTheDiscToTheBox",
     {30, 210},
     {870, 210},
     {{"disc", {150, 210}, {-1, 0}}, {"box", {540, 210}, {-1, 0}}}},
    {"OnToTheWall",
     {30, 210},
     {960, 210},
     {{"disc", {150, 210}, {-1, 0}}, {"box", {540, 210}, {-1, 0}}, {"walls", {900, 210}, {-1, 0}}}},
    {"BackFromTheWall",
     {870, 210},
     {30, 210},
     {{"box", {660, 210}, {1, 0}}, {"disc", {270, 210}, {1, 0}}}},
    // Box2D's rays leave a shape that contains their start unmet.
    {"StartingInsideTheDisc", {210, 210}, {870, 210}, {{"box", {540, 210}, {-1, 0}}}},
    {"ThroughTheSensorToTheBall", {450, 450}, {870, 450}, {{"ball", {570, 450}, {-1, 0}}}},
    {"OntoTheEdgeFromAbove", {210, 300}, {210, 500}, {{"edge", {210, 450}, {0, -1}}}},
    {"OntoTheEdgeFromBelow", {210, 570}, {210, 400}, {{"edge", {210, 450}, {0, 1}}}},
    {"AcrossBothOfTheEdgesSegments", {240, 400}, {340, 500}, {{"edge", {290, 450}, {0, -1}}}},
    {"MissingEverything", {30, 330}, {870, 330}, {}},
    // Far longer than the scene, so that fractions of it could not tell the box's sides apart.
    {"FromAsFarAsPointsGo",
     {-3e13f, 210},
     {3e13f, 210},
     {{"walls", {0, 210}, {-1, 0}}, {"disc", {150, 210}, {-1, 0}}, {"box", {540, 210}, {-1, 0}}}},
    {"FromFarAwayMissingEverything", {-3e13f, 330}, {3e13f, 330}, {{"walls", {0, 330}, {-1, 0}}}},
    {"FarAwayFromEverything", {-3e13f, -3e13f}, {3e13f, -3e13f}, {}},
    {"OfLengthZero", {210, 210}, {210, 210}, {}},
    // Its squared length in metres is 0 in single precision, which Box2D asserts against.
    {"TooShortForBoxTwoD", {0, 0}, {1e-25f, 0}, {}},
};

class RayQueries : public QueryScene, public testing::WithParamInterface<RayCase> {
 protected:
  /// Checks `hit` against `met`, and its fraction against where the point lies on the ray.
  void expectMet(const PhysicsRayHit& hit, const Met& met) {
    const RayCase& ray = GetParam();
    EXPECT_EQ(nameOf(hit.shape), met.shape);
    EXPECT_THAT(hit.point, near(met.pointPx, 0.01f));
    EXPECT_THAT(hit.normal, near(met.normal, 1e-5f));
    // The ray to the disc runs 370 px and meets it after 120, which gives a fraction of about
    // 0.324. A ray of length zero would divide by zero here, but such a case expects no hits and
    // so never reaches this line.
    const float along = distance(ray.fromPx, met.pointPx) / distance(ray.fromPx, ray.toPx);
    // On the rays that span 6e13 px each hit lies at about 0.5, so there it is the check of the
    // point that tells the shapes apart.
    EXPECT_NEAR(hit.fraction, along, 1e-5f);
    EXPECT_FALSE(hit.shape.alive);
  }
};

TEST_P(RayQueries, MeetTheSolidShapesAlongTheRayNearestFirst) {
  const RayCase& ray = GetParam();
  LogCapture log(platform::LogLevel::Verbose);
  const std::optional<PhysicsRayHit> first = world.rayCast(ray.fromPx, ray.toPx);
  const std::vector<PhysicsRayHit> all = world.rayCastAll(ray.fromPx, ray.toPx);
  EXPECT_THAT(log.lines, IsEmpty());

  // This and the size check below are assertions that end the test, because the lines after them
  // index into the expected hits.
  ASSERT_EQ(first.has_value(), !ray.met.empty());
  if (first) expectMet(*first, ray.met[0]);
  ASSERT_EQ(all.size(), ray.met.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Names the expected shape in a failure, since several hits of one ray go through the same
    // checks.
    SCOPED_TRACE(ray.met[i].shape);
    expectMet(all[i], ray.met[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(QueryScene, RayQueries, testing::ValuesIn(RAYS), ByName());

TEST_F(QueryScene, PointsThatAreNotWorkableAreRefusedAndFindNothing) {
  const std::string point = " must be finite and within 3e+13 px of the origin -";
  LogCapture log;
  EXPECT_THAT(world.shapesAt({NaN, 210}), IsEmpty());
  EXPECT_THAT(world.shapesIn({100, 100}, {INF, 300}), IsEmpty());
  // -1e14 is finite but beyond the limit of 3e13, so this covers the range apart from the check
  // for NaN and infinity.
  EXPECT_THAT(world.shapesIn({-1e14f, 100}, {300, 300}), IsEmpty());
  EXPECT_FALSE(world.rayCast({30, NaN}, {870, 210}));
  EXPECT_FALSE(world.rayCast({30, 210}, {-INF, 210}));
  EXPECT_THAT(world.rayCastAll({30, 210}, {870, NaN}), IsEmpty());
  // Six calls give exactly six lines in the order of the calls, so a query that logged twice, or
  // for both of its points, would fail.
  EXPECT_THAT(log.lines, ElementsAre(errorLine("PhysicsWorld :: shapesAt : - point" + point),
                                     errorLine("PhysicsWorld :: shapesIn : - corner" + point),
                                     errorLine("PhysicsWorld :: shapesIn : - corner" + point),
                                     errorLine("PhysicsWorld :: rayCast : - start" + point),
                                     errorLine("PhysicsWorld :: rayCast : - end" + point),
                                     errorLine("PhysicsWorld :: rayCastAll : - end" + point)));
}

TEST(Queries, BeforeInitFindNothingAndSayNothing) {
  PhysicsWorld world;
  LogCapture log(platform::LogLevel::Verbose);
  EXPECT_THAT(world.shapesAt({10, 10}), IsEmpty());
  EXPECT_THAT(world.shapesIn({0, 0}, {100, 100}), IsEmpty());
  EXPECT_FALSE(world.rayCast({0, 0}, {100, 100}));
  // The NaN would be refused with an Error in a world that is set up. Silence here shows that the
  // missing world is noticed before the points are checked.
  EXPECT_THAT(world.rayCastAll({NaN, 0}, {100, 100}), IsEmpty());
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(QueryScene, TheWallsAreOneShapeWhileAResultHoldsThem) {
  // This result is kept alive across the ray cast, so that the walls found by two separate queries
  // can be compared.
  const std::vector<PhysicsShape> across = world.shapesIn({-30, -30}, {930, 630});
  // At x = 450 the ray passes between the disc, which ends at 270, and the box, which starts at
  // 540, so the bottom wall at y = 600 is the first thing it meets.
  const std::optional<PhysicsRayHit> wall = world.rayCast({450, 300}, {450, 700});
  ASSERT_TRUE(wall);
  const auto walls = std::find_if(across.begin(), across.end(), [&](const PhysicsShape& s) {
    return s.getBody() == world.groundBody;
  });
  ASSERT_NE(walls, across.end());
  EXPECT_TRUE(*walls == wall->shape);
  EXPECT_THAT(wall->point, near({450, 600}, 0.01f));
}

TEST_F(QueryScene, QueriesWorkInsideAStepAndDoNotFindAShapeDestroyedThere) {
  // The circle's lowest point is at 560, 40 px or 1.33 m above the bottom wall. At 10 m/s^2 it
  // lands after about 0.52 s, so a contact starts within the second stepped below, at the latest
  // then.
  PhysicsCircle falling = dropCircle(world, 450, 540, 20);
  world.setGravity(0, 10);
  std::vector<std::string> atTheDisc;
  std::vector<std::string> inTheScene;
  std::optional<PhysicsRayHit> down;
  bool called = false;
  LogCapture log(platform::LogLevel::Verbose);
  world.contactStartEvents.subscribe([&](const void*, PhysicsContactArgs&) {
    // Only the first contact runs the queries. A later one would destroy the box again and
    // overwrite the results with those of a later moment.
    if (std::exchange(called, true)) return;
    // Box2D locks its world while it calls back from a step and forbids destroying bodies then, so
    // this confirms that the test really exercises that state.
    ASSERT_TRUE(world.getWorld()->IsLocked());
    box.destroy();
    atTheDisc = namesOf(world.shapesAt({210, 210}));
    inTheScene = namesOf(world.shapesIn({-30, -30}, {930, 630}));
    // The ray goes down through y = 180..240 at x = 600, where the box was, so the ball can only
    // come first if the destroyed box is left out.
    down = world.rayCast({600, 30}, {600, 590});
  });
  stepSeconds(world, 1);
  ASSERT_TRUE(called);
  EXPECT_THAT(log.lines, IsEmpty());
  EXPECT_THAT(atTheDisc, ElementsAre("disc"));
  // The one "unknown" is the falling circle. If the destroyed box were still found, it would add a
  // name to the list and fail the match whatever it was called.
  EXPECT_THAT(inTheScene, UnorderedElementsAreArray(std::vector<std::string>{
                              "walls", "disc", "edge", "sensor", "ball", "unknown"}));
  ASSERT_TRUE(down);
  EXPECT_EQ(nameOf(down->shape), "ball");
}

}  // namespace
