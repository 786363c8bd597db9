// Boxes, convex polygons and edge chains on a real b2World: their bodies as Box2D would make
// them, how they rest on each other, the corners Box2D cannot take, and their drawing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ballpit/physics/physics_edge.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/graphics.h"
#include "draw_support.h"
#include "log_capture.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::Vec2f;

// A body made with Box2D's own calls from `shape`, at the origin, with `density`.
struct BareBody {
  // The world is never stepped, so its gravity has no effect on the mass data read from the body.
  // The body keeps the default place at the origin, so the shape's own coordinates say where it
  // lies.
  BareBody(const b2Shape& shape, float density) : world(b2Vec2(0, 10)) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    body = world.CreateBody(&def);
    body->CreateFixture(&shape, density);
  }
  // Owns the body, so `body` is valid only while this struct lives.
  b2World world;
  b2Body* body;
};

// Mass, centre of mass in the world, and rotational inertia about the centre of mass.
void expectSameMass(const b2Body* ours, const b2Body* theirs) {
  EXPECT_NEAR(ours->GetMass(), theirs->GetMass(), 1e-5f * theirs->GetMass());
  EXPECT_NEAR(ours->GetWorldCenter().x, theirs->GetWorldCenter().x, 1e-5f);
  EXPECT_NEAR(ours->GetWorldCenter().y, theirs->GetWorldCenter().y, 1e-5f);
  // GetInertia is about the body's origin, and the two bodies have different origins, so the m *
  // d² part is taken off first. For the 3 x 1 m box of mass 7.5 centred at (10, 5), that part is
  // 7.5 * 125 = 937.5 and only 6.25 remains. Subtracting such close floats loses digits, hence the
  // wider tolerance.
  const auto aboutCentre = [](const b2Body* b) {
    return b->GetInertia() - b->GetMass() * b->GetLocalCenter().LengthSquared();
  };
  EXPECT_NEAR(aboutCentre(ours), aboutCentre(theirs), 1e-4f * aboutCentre(theirs));
}

class Shapes : public testing::Test {
 protected:
  // Runs on a new fixture for each test, so body counts and places never carry over. Shapes local
  // to a test are destroyed before this world is.
  void SetUp() override { makeSandboxWorld(world); }
  PhysicsWorld world;
};

TEST_F(Shapes, ABoxHasBoxTwoDsMassCentreAndInertiaAndIsStaticWithoutDensity) {
  PhysicsRect box;
  box.setPhysics(2.5f, 0.1f, 0.6f);
  box.setup(world, 300, 150, 90, 30);
  ASSERT_NE(box.body, nullptr);
  EXPECT_EQ(box.body->GetType(), b2_dynamicBody);
  EXPECT_EQ(box.getPosition(), (Vec2f{300, 150}));
  const b2Fixture* fixture = box.body->GetFixtureList();
  EXPECT_EQ(fixture->GetFriction(), 0.6f);
  EXPECT_EQ(fixture->GetRestitution(), 0.1f);

  b2PolygonShape same;
  // The same box at 30 pixels to the metre: 90 x 30 pixels gives half sizes of 1.5 and 0.5, and
  // (300, 150) becomes (10, 5).
  same.SetAsBox(1.5f, 0.5f, b2Vec2(10, 5), 0);
  const BareBody bare(same, 2.5f);
  expectSameMass(box.body, bare.body);

  // Without a setPhysics call the density keeps its default, which must give a body that does not
  // move.
  PhysicsRect wall;
  wall.setup(world, 10, 10, 5, 5);
  EXPECT_EQ(wall.body->GetType(), b2_staticBody);
}

TEST_F(Shapes, APolygonSitsAtItsCentroidWithBoxTwoDsMassAndInertia) {
  const std::array<Vec2f, 5> corners{{{300, 90}, {390, 120}, {360, 210}, {270, 210}, {240, 120}}};
  PhysicsPolygon polygon;
  polygon.setPhysics(3, 0, 1);
  polygon.setup(world, corners);
  ASSERT_NE(polygon.body, nullptr);

  b2Vec2 metres[5];
  for (std::size_t i = 0; i < 5; ++i) {
    metres[i].Set(pixelsToMetres(corners[i].x), pixelsToMetres(corners[i].y));
  }
  b2PolygonShape same;
  same.Set(metres, 5);
  const BareBody bare(same, 3);
  expectSameMass(polygon.body, bare.body);
  // The body's origin is the centroid, so its centre of mass is there too.
  EXPECT_NEAR(polygon.body->GetLocalCenter().Length(), 0, 1e-5f);
  // Corners are kept relative to the body's origin. While the body is unturned, adding its
  // position gives back the x of 300 passed in.
  ASSERT_EQ(polygon.corners.size(), 5u);
  EXPECT_NEAR(polygon.corners[0].x + polygon.getPosition().x, 300, 1e-3f);
}

struct BadPolygon {
  const char* name;
  std::vector<Vec2f> points;
  const char* error;
};

class BadPolygons : public Shapes, public testing::WithParamInterface<BadPolygon> {};

TEST_P(BadPolygons, LogTheProblemAndMakeNoBody) {
  LogCapture log;
  PhysicsPolygon polygon;
  polygon.setPhysics(1, 0, 1);
  polygon.setup(world, GetParam().points);
  EXPECT_EQ(polygon.body, nullptr);
  // Comparing the count shows that a refused polygon leaves nothing behind in the world, not just
  // a null pointer.
  EXPECT_EQ(bodyCount(world), 1) << "only the walls";
  EXPECT_EQ(log.lines, std::vector<LogLine>{errorLine(GetParam().error)});
}

// Box2D polygons take 3 to 8 vertices, so 2 and 9 lie just outside. Point numbers in the messages
// count from 0. TwoPointsInOne has points about 0.054 pixels (0.0018 m) apart, which Box2D would
// weld together. Arrow turns back at (140, 150), and ThreeInALine does not turn at all at (150,
// 100). The pentagram turns the same way at each corner but goes round twice, so checking the
// direction of the turns is not enough to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Corners, BadPolygons,
    testing::Values(BadPolygon{"TwoPoints",
                               {{0, 0}, {10, 0}},
                               "PhysicsPolygon :: setup : - needs 3 to 8 points, not 2 -"},
                    BadPolygon{"NinePoints",
                               {{100, 0},
                                {170, 30},
                                {200, 100},
                                {170, 170},
                                {100, 200},
                                {30, 170},
                                {0, 100},
                                {30, 30},
                                {60, 10}},
                               "PhysicsPolygon :: setup : - needs 3 to 8 points, not 9 -"},
                    BadPolygon{
                        "TwoPointsInOne",
                        {{100, 100}, {200, 100}, {200.05f, 100.02f}, {150, 200}},
                        "PhysicsPolygon :: setup : - points 1 and 2 are too close together -"},
                    BadPolygon{"Arrow",
                               {{100, 100}, {200, 150}, {100, 200}, {140, 150}},
                               "PhysicsPolygon :: setup : - points are not convex -"},
                    BadPolygon{"ThreeInALine",
                               {{100, 100}, {150, 100}, {200, 100}, {150, 200}},
                               "PhysicsPolygon :: setup : - points are not convex -"},
                    BadPolygon{"Pentagram",
                               {{150, 50}, {210, 230}, {60, 120}, {240, 120}, {90, 230}},
                               "PhysicsPolygon :: setup : - points are not convex -"}),
    ByName());

TEST_F(Shapes, InAWorldBeforeItsInitEachShapeSaysSoAndMakesNothing) {
  // These refusals are notices rather than errors, so the capture asks for the verbose level.
  LogCapture log(platform::LogLevel::Verbose);
  const std::array<Vec2f, 3> triangle{{{0, 0}, {10, 0}, {0, 10}}};
  PhysicsWorld before;
  PhysicsRect box;
  box.setup(before, 1, 2, 3, 4);
  PhysicsPolygon polygon;
  polygon.setup(before, triangle);
  PhysicsEdge edge;
  edge.setup(before, triangle);
  EXPECT_EQ(box.body, nullptr);
  EXPECT_EQ(polygon.body, nullptr);
  EXPECT_EQ(edge.body, nullptr);
  EXPECT_EQ(log.lines, (std::vector<LogLine>{
                           noticeLine("PhysicsRect :: setup : - must have a valid world -"),
                           noticeLine("PhysicsPolygon :: setup : - must have a valid world -"),
                           noticeLine("PhysicsEdge :: setup : - must have a valid world -")}));
}

TEST_F(Shapes, EdgesRefuseTooFewAndMergedPoints) {
  LogCapture log;
  PhysicsEdge edge;
  edge.setup(world, std::vector<Vec2f>{{0, 0}});
  // Passing true raises the least number of points from 2 to 3, so the same two points that would
  // do for an open line are refused.
  edge.setup(world, std::vector<Vec2f>{{0, 0}, {50, 0}}, true);
  // The last two points are 0.1 pixels, or about 0.0033 m, apart. That is less than Box2D's linear
  // slop of 0.005 m, the spacing its chains need between neighbours.
  edge.setup(world, std::vector<Vec2f>{{0, 0}, {50, 0}, {50.1f, 0}});
  EXPECT_EQ(edge.body, nullptr);
  EXPECT_EQ(log.lines, (std::vector<LogLine>{
                           errorLine("PhysicsEdge :: setup : - needs at least 2 points, not 1 -"),
                           errorLine("PhysicsEdge :: setup : - needs at least 3 points, not 2 -"),
                           errorLine("PhysicsEdge :: setup : - points 1 and 2 are too close "
                                     "together -")}));
}

TEST_F(Shapes, ABoxStandsOnABoxAndBothGoToSleep) {
  PhysicsRect bottom;
  bottom.setPhysics(1, 0, 0.6f);
  bottom.setup(world, 500, 700, 120, 60);
  PhysicsRect top;
  top.setPhysics(1, 0, 0.6f);
  top.setup(world, 500, 620, 60, 60);
  // The bottom box starts 38 pixels above the floor and the top one 20 pixels above it, so both
  // must fall, land without bounce and settle. Bodies that touch fall asleep together, so one
  // restless box would keep both awake.
  stepSeconds(world, 10);
  EXPECT_TRUE(bottom.isSleeping());
  EXPECT_TRUE(top.isSleeping());
  EXPECT_NEAR(bottom.getPosition().y, 768 - 30, 1);
  EXPECT_NEAR(top.getPosition().y, 768 - 60 - 30, 1);
  EXPECT_NEAR(top.getPosition().x, 500, 1);
  EXPECT_NEAR(top.getRotation(), 0, 1);
}

class Ramps : public Shapes, public testing::WithParamInterface<const char*> {};

// The ramp's points in either order: the chain holds from both sides.
TEST_P(Ramps, APolygonSlidesDownARampAndStopsOnTheFloor) {
  std::vector<Vec2f> ramp{{50, 200}, {600, 600}};
  // Swapping the ends flips the side the edge's normal points to. A one-sided chain would then
  // hold the block in one order and let it through in the other.
  if (std::string(GetParam()) == "RightToLeft") std::swap(ramp[0], ramp[1]);
  PhysicsEdge edge;
  // The ramp drops 400 pixels over 550, a slope of about 0.73. With friction 0.1 on both shapes
  // the mixed value is 0.1, far too little to hold the block.
  edge.setPhysics(0, 0, 0.1f);
  edge.setup(world, ramp);
  ASSERT_NE(edge.body, nullptr);

  const std::array<Vec2f, 4> block{{{100, 160}, {140, 190}, {120, 220}, {80, 190}}};
  PhysicsPolygon polygon;
  polygon.setPhysics(1, 0, 0.1f);
  polygon.setup(world, block);
  stepSeconds(world, 20);
  EXPECT_TRUE(polygon.isSleeping());
  EXPECT_GT(polygon.getPosition().x, 600) << "past the foot of the ramp";
  // The block's farthest corner is about 32 pixels from its centre, and lying on a long side the
  // centre is 18 pixels up. A centre within 40 pixels of the floor therefore means it has landed.
  EXPECT_GT(polygon.getPosition().y, 768 - 40) << "on the floor";
}

INSTANTIATE_TEST_SUITE_P(Orders, Ramps, testing::Values("LeftToRight", "RightToLeft"), ByName());

TEST_F(Shapes, ShapesDrawInTheirColourAtTheirBodysPlaceAndAngle) {
  PhysicsRect box;
  box.setPhysics(1, 0, 1);
  box.setup(world, 200, 100, 40, 20);
  box.color = Color(10, 20, 30);
  // The angle is set directly and the world is not stepped, so nothing falls or turns before
  // drawing and exact places can be expected.
  box.body->SetTransform(box.body->GetPosition(), b2_pi / 2);
  const std::array<Vec2f, 3> triangle{{{400, 100}, {430, 100}, {400, 130}}};
  PhysicsPolygon polygon;
  polygon.setPhysics(1, 0, 1);
  polygon.setup(world, triangle);
  const std::vector<Vec2f> line{{10, 500}, {300, 520}, {600, 500}};
  PhysicsEdge edge;
  edge.setup(world, line);
  edge.color = Color(200, 0, 0);

  FrameRecorder frame;
  const auto vertices = frame.record([&] {
    box.draw();
    polygon.draw();
    edge.draw();
  });
  // Two triangles for the box, one for the polygon and two for each of the line's two segments: 6
  // + 3 + 12 = 21. The index ranges below rely on this draw order.
  ASSERT_EQ(vertices.size(), 6u + 3u + 2 * 6u);
  // A quarter turn stands the 40 x 20 box up: 20 wide, 40 high, about (200, 100).
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(std::abs(vertices[i].x - 200), 10, 1e-3f);
    EXPECT_NEAR(std::abs(vertices[i].y - 100), 20, 1e-3f);
    EXPECT_EQ(vertices[i].color, Color(10, 20, 30));
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(vertices[6 + i].x, triangle[i].x, 1e-3f);
    EXPECT_NEAR(vertices[6 + i].y, triangle[i].y, 1e-3f);
    EXPECT_EQ(vertices[6 + i].color, Color(255, 255, 255));
  }
  for (std::size_t i = 9; i < vertices.size(); ++i) EXPECT_EQ(vertices[i].color, Color(200, 0, 0));
}

TEST_F(Shapes, ASleepingShapeGetsTheWhiteOverlayWithoutBlending) {
  PhysicsRect box;
  box.setPhysics(1, 0, 1);
  box.setup(world, 200, 100, 40, 20);
  box.color = Color(0, 100, 200);
  box.body->SetAwake(false);
  FrameRecorder frame;
  const auto vertices = frame.record([&] { box.draw(); });
  ASSERT_EQ(vertices.size(), 6u);
  // White at alpha 100 over the box's colour, worked out per channel as (255 * 100 + c * 155 +
  // 127) / 255, where the 127 rounds to the nearest. For 0, 100 and 200 this gives 100, 161 and
  // 222.
  const Color pale((255 * 100 + 127) / 255, (255 * 100 + 100 * 155 + 127) / 255,
                   (255 * 100 + 200 * 155 + 127) / 255);
  for (const auto& v : vertices) EXPECT_EQ(v.color, pale);
  // The overlay is already mixed into the vertex colours, so six opaque vertices suffice and no
  // second, blended pass is drawn.
  EXPECT_EQ(frame.backend.frames().back().blends,
            std::vector<platform::Blend>{platform::Blend::Opaque});
}

}  // namespace
