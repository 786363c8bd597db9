// SandboxApp driven through its callbacks, with a real Box2D world and a recording renderer in
// place of a window.
#include "sandbox/sandbox_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "log_capture.h"
#include "param_names.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/testing/recording_backend.h"

namespace {

using testsupport::ViewSize;

// One wall segment in world metres; which end is a and which is b carries no meaning, so compare
// edges with sameEdge.
struct Edge {
  b2Vec2 a;
  b2Vec2 b;
};

// Matches the ends in either order, so (0, 0)-(r, 0) equals (r, 0)-(0, 0). b2Vec2 compares floats
// exactly, so an expected end must come from the same division as the real one.
bool sameEdge(const Edge& e, const Edge& f) {
  return (e.a == f.a && e.b == f.b) || (e.a == f.b && e.b == f.a);
}

// The log capture is declared before the app, so it is built first and outlives it.
class SandboxAppTest : public testing::Test {
 protected:
  // The view size is platform-wide state and app.setup() builds the walls from it, so it is set
  // before a test calls setup.
  void SetUp() override {
    platform::setViewSize(1024, 768);
  }

  void TearDown() override { EXPECT_EQ(log.printed(), "") << "the sandbox printed something"; }

  // Follows the world pointer without a null check, so app.setup() has to come first.
  b2Vec2 gravity() { return app.box2d.getWorld()->GetGravity(); }

  // Puts a ball straight into the world, in metres and past the app's own list of circles. The
  // world owns the body, so callers never delete it.
  b2Body* addBall(float xM, float yM) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(xM, yM);
    b2Body* body = app.box2d.getWorld()->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    // Box2D clones the shape into the fixture, so the local one may go out of scope.
    body->CreateFixture(&shape, 1.0f);
    return body;
  }

  testsupport::LogCapture log;
  SandboxApp app;
};

class SandboxAppSetup : public SandboxAppTest, public testing::WithParamInterface<ViewSize> {};

TEST_P(SandboxAppSetup, MakesAWorldWithDownwardGravityAndWallsAlongTheView) {
  const auto [width, height] = GetParam();
  platform::setViewSize(width, height);
  // A colour unlike the expected opaque black, so that the check below proves setup() set the
  // background.
  platform::background(10, 20, 30, 40);

  app.setup();

  EXPECT_EQ(platform::getBackground(), platform::Color(0, 0, 0, 255));
  ASSERT_NE(app.box2d.getWorld(), nullptr);
  // The y axis points down the screen, so positive 10 pulls towards the bottom wall.
  EXPECT_EQ(gravity(), b2Vec2(0, 10));
  EXPECT_EQ(app.box2d.fps, 30.0f);

  b2World& world = *app.box2d.getWorld();
  ASSERT_EQ(world.GetBodyCount(), 1);
  const b2Body& bounds = *world.GetBodyList();
  EXPECT_EQ(bounds.GetType(), b2_staticBody);
  std::vector<Edge> edges;
  for (const b2Fixture* f = bounds.GetFixtureList(); f != nullptr; f = f->GetNext()) {
    // Checked before the cast below, which would misread any other kind of shape.
    ASSERT_EQ(f->GetShape()->GetType(), b2Shape::e_edge);
    const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
    edges.push_back({edge->m_vertex1, edge->m_vertex2});
  }
  // 30 pixels make a metre: a 640x480 view gives r = 21.33 and b = 16.
  const float r = static_cast<float>(width) / 30.0f;
  const float b = static_cast<float>(height) / 30.0f;
  // Right, left, top and bottom. With the count fixed at four and each of these distinct edges
  // found, there is no room for an extra or doubled wall.
  const Edge expected[] = {{{r, 0}, {r, b}}, {{0, 0}, {0, b}}, {{0, 0}, {r, 0}}, {{0, b}, {r, b}}};
  ASSERT_EQ(edges.size(), 4u);
  for (const Edge& e : expected) {
    EXPECT_TRUE(std::ranges::any_of(edges, [&](const Edge& f) { return sameEdge(e, f); }))
        << "no edge (" << e.a.x << ", " << e.a.y << ")-(" << e.b.x << ", " << e.b.y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Views, SandboxAppSetup,
                         testing::Values(ViewSize{1024, 768}, ViewSize{640, 480}),
                         testsupport::viewSizeName);

// The ball starts well inside the walls, so gravity alone moves it.
TEST_F(SandboxAppTest, EachUpdateStepsAThirtiethOfASecond) {
  app.setup();
  b2Body* ball = addBall(10, 10);

  app.update();
  const float step = 1.0f / 30.0f;
  // Box2D updates the velocity first and then moves the body with the new velocity: 10/30 = 0.333
  // m/s, then 0.333/30 = 0.0111 m, so y becomes 10.0111 after one step.
  EXPECT_FLOAT_EQ(ball->GetLinearVelocity().y, 10 * step);
  EXPECT_FLOAT_EQ(ball->GetPosition().y, 10 + 10 * step * step);

  app.update();
  EXPECT_FLOAT_EQ(ball->GetLinearVelocity().y, 2 * 10 * step);
}

struct GravityKey {
  const char* name;
  int key;
  b2Vec2 gravity;
};

// GoogleTest prints the parameter through this when a case fails.
std::ostream& operator<<(std::ostream& out, const GravityKey& c) {
  return out << "key " << c.key << " -> (" << c.gravity.x << ", " << c.gravity.y << ")";
}

class SandboxAppGravityKey : public SandboxAppTest,
                             public testing::WithParamInterface<GravityKey> {};

TEST_P(SandboxAppGravityKey, ReleaseSetsGravityAndWakesTheBodies) {
  app.setup();
  b2Body* ball = addBall(10, 10);
  // Differs from all four expected vectors. Without it the Down case would pass even if the key
  // did nothing, since setup() already leaves (0, 10).
  app.box2d.getWorld()->SetGravity(b2Vec2(3, 4));
  // SetGravity wakes no body by itself, and a sleeping one would hang still under the new pull, so
  // the key handler has to wake them.
  ball->SetAwake(false);

  app.keyReleased(GetParam().key);
  EXPECT_EQ(gravity(), GetParam().gravity);
  EXPECT_TRUE(ball->IsAwake());

  // Again: the same gravity, and the sleeping body is woken again.
  ball->SetAwake(false);
  app.keyReleased(GetParam().key);
  EXPECT_EQ(gravity(), GetParam().gravity);
  EXPECT_TRUE(ball->IsAwake());
}

INSTANTIATE_TEST_SUITE_P(Arrows, SandboxAppGravityKey,
                         testing::Values(GravityKey{"Left", platform::KEY_LEFT, {-10, 0}},
                                         GravityKey{"Up", platform::KEY_UP, {0, -10}},
                                         GravityKey{"Right", platform::KEY_RIGHT, {10, 0}},
                                         GravityKey{"Down", platform::KEY_DOWN, {0, 10}}),
                         testsupport::ByName());

TEST_F(SandboxAppTest, EachArrowSetsGravityAnewWithoutAddingUp) {
  app.setup();
  // Successive arrows share one world. Adding up would show as (-10, 10) after Left then Down, or
  // as (20, 0) after the second Right.
  const struct {
    int key;
    b2Vec2 gravity;
  } steps[] = {{platform::KEY_LEFT, {-10, 0}}, {platform::KEY_DOWN, {0, 10}},
               {platform::KEY_RIGHT, {10, 0}}, {platform::KEY_RIGHT, {10, 0}},
               {platform::KEY_UP, {0, -10}},   {platform::KEY_LEFT, {-10, 0}}};
  for (const auto& step : steps) {
    app.keyReleased(step.key);
    EXPECT_EQ(gravity(), step.gravity) << "after key " << step.key;
  }
}

TEST_F(SandboxAppTest, OtherKeysAndPressesChangeNothing) {
  app.setup();
  // Leaves a gravity that is neither the one from setup() nor that of the arrows pressed below, so
  // a reset or a reaction to a press would show.
  app.keyReleased(platform::KEY_LEFT);
  // Includes 355 and 360, the direct neighbours of the arrow codes 356 to 359, to catch a range
  // check that is one too wide.
  const int others[] = {0,   9,   13,  27,  32,  'a', 'A', 127, 255, platform::KEY_F1,
                        355, 360, 363, 364, platform::KEY_DELETE, 1000};
  for (const int key : others) {
    app.keyReleased(key);
    EXPECT_EQ(gravity(), b2Vec2(-10, 0)) << "after releasing " << key;
  }
  for (const int key : {platform::KEY_UP, platform::KEY_RIGHT, platform::KEY_DOWN}) {
    app.keyPressed(key);
    EXPECT_EQ(gravity(), b2Vec2(-10, 0)) << "after pressing " << key;
  }
  EXPECT_EQ(app.box2d.getWorld()->GetBodyCount(), 1);
}

TEST_F(SandboxAppTest, DrawsTheWhiteLine20PixelsAboveTheCurrentBottom) {
  platform::RecordingBackend recorder;
  platform::Canvas canvas(recorder);
  platform::setCurrentCanvas(&canvas);
  app.setup();

  // Vertices are pixel edges: a glyph pixel in column c and row r spans c..c+1, r..r+1.
  for (const int height : {768, 900, 768}) {
    // The height changes without another setup(), so draw() has to read it afresh each frame; the
    // return to 768 catches a value that only ever grows.
    platform::setViewSize(1024, height);
    canvas.beginFrame({1024, height, 1024, static_cast<float>(height)});
    app.draw();
    canvas.endFrame();

    const auto vertices = platform::RecordingBackend::allVertices(recorder.frames().back());
    ASSERT_FALSE(vertices.empty()) << "height " << height;
    // Grows a bounding box around every vertex of the frame, starting from the first one, which is
    // why an empty frame has to stop the test above.
    float left = vertices[0].x, right = left, top = vertices[0].y, bottom = top;
    for (const platform::Vertex& v : vertices) {
      EXPECT_EQ(v.color, platform::Color(255, 255, 255, 255));
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
    // The line has 93 characters of 8 pixels and starts at x = 20, so it ends at 20 + 744 = 764.
    // Ink must begin in the first cell and end in the last.
    EXPECT_GE(left, 20.0f);
    EXPECT_LT(left, 28.0f);
    EXPECT_GT(right, 764.0f - 8.0f);
    EXPECT_LE(right, 764.0f);
    // The baseline lies at height - 20. For 768 that is 748, and the glyphs may reach from 737 to
    // 751, 11 pixels above it and 3 below.
    EXPECT_GE(top, static_cast<float>(height - 31));
    EXPECT_LE(bottom, static_cast<float>(height - 17));
    EXPECT_EQ(platform::getColor(), platform::Color(255, 255, 255, 255));
  }
  // The canvas is local to this test, so the platform must let go of it before it is destroyed.
  platform::setCurrentCanvas(nullptr);
}

// The line the sandbox must show, to the letter.
constexpr std::string_view REQUIRED_LINE =
    "Press arrow keys to change gravity direction, click to add circles, press backspace to "
    "delete";

TEST_F(SandboxAppTest, WritesTheRequiredLineToTheLetter) {
  platform::RecordingBackend recorder;
  platform::Canvas canvas(recorder);
  platform::setCurrentCanvas(&canvas);
  app.setup();
  // Where each vertex of one frame lies and its colour.
  const auto frame = [&](const std::function<void()>& draw) {
    canvas.beginFrame({1024, 768, 1024, 768});
    draw();
    canvas.endFrame();
    std::vector<std::tuple<float, float, platform::Color>> placed;
    const auto& last = recorder.frames().back();
    for (const platform::Vertex& v : platform::RecordingBackend::allVertices(last)) {
      placed.emplace_back(v.x, v.y, v.color);
    }
    return placed;
  };
  // No circle has been added, so the instruction line is all that app.draw() has to draw.
  const auto drawn = frame([&] { app.draw(); });
  const auto required = frame([] {
    platform::setColor(255);
    platform::drawBitmapString(REQUIRED_LINE, 20, 748);
  });
  platform::setCurrentCanvas(nullptr);
  // Two empty frames would compare equal and prove nothing.
  ASSERT_FALSE(required.empty());
  EXPECT_EQ(drawn, required);
}

}  // namespace
