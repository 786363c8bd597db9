// Adding circles with mouse releases and deleting them with backspace, through SandboxApp's
// callbacks, with a real Box2D world and a recording renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "log_capture.h"
#include "physics_support.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/key_codes.h"
#include "ballpit/platform/random.h"
#include "ballpit/testing/recording_backend.h"
#include "sandbox/sandbox_app.h"

namespace {

// Seeds both std::srand and platform::seedRandom; the tests rely on the same seed giving the same
// sequence through either.
constexpr unsigned kSeed = 4242;

// Member order matters: the recorder comes before the canvas built on it, and the app comes last,
// so it is destroyed first.
class SandboxCircles : public testing::Test {
 protected:
  void SetUp() override {
    platform::setViewSize(1024, 768);
    platform::setCurrentCanvas(&canvas);
    app.setup();
  }

  void TearDown() override {
    // Detaches the canvas while it still exists, since the members are destroyed after this.
    platform::setCurrentCanvas(nullptr);
    EXPECT_EQ(log.printed(), "") << "the sandbox printed something";
  }

  // Includes the static wall body as well as the circles.
  std::vector<b2Body*> worldBodies() {
    std::vector<b2Body*> bodies;
    for (b2Body* b = app.box2d.getWorld()->GetBodyList(); b != nullptr; b = b->GetNext()) {
      bodies.push_back(b);
    }
    return bodies;
  }

  // Compares addresses only and never follows the pointer given, so it can be asked about a body
  // that has been destroyed.
  bool inWorld(const b2Body* body) {
    for (b2Body* b : worldBodies()) {
      if (b == body) return true;
    }
    return false;
  }

  // The walls are one static body.
  void expectBodiesAreCirclesPlusWalls() {
    // The count catches a body left behind by a deleted circle; the membership check catches a
    // circle whose body is gone.
    EXPECT_EQ(app.box2d.getWorld()->GetBodyCount(), static_cast<int>(app.circles.size()) + 1);
    for (const PhysicsCircle& c : app.circles) EXPECT_TRUE(inWorld(c.body));
  }

  platform::RecordingBackend recorder;
  platform::Canvas canvas{recorder};
  testsupport::LogCapture log;
  SandboxApp app;
};

TEST_F(SandboxCircles, EveryButtonReleaseAddsACircleFromOneRandomFactor) {
  // Each release takes two generator values: the factor r, then the colour.
  std::srand(kSeed);
  // Three releases at two values each.
  std::vector<int> samples(6);
  for (int& s : samples) s = std::rand();

  struct Release {
    int x, y, button;
  };
  const Release releases[] = {{300, 150, 0}, {512, 384, 1}, {90, 600, 2}};

  // Starts the sequence over, so the app draws the very values recorded in samples.
  platform::seedRandom(kSeed);
  for (const Release& r : releases) app.mouseReleased(r.x, r.y, r.button);

  ASSERT_EQ(app.circles.size(), 3u);
  for (std::size_t i = 0; i < app.circles.size(); ++i) {
    SCOPED_TRACE("circle " + std::to_string(i));
    const PhysicsCircle& circle = app.circles[i];
    // Circle i owns samples 2i and 2i + 1, so circle 1 uses 2 and 3. A factor of 3 would give a
    // radius of 60 pixels, a density of 3 and a 2 metre shape.
    const float r = platform::randomFromSample(1, 5, samples[2 * i]);
    const int blue = static_cast<int>(platform::randomFromSample(0, 255, samples[2 * i + 1]));
    EXPECT_EQ(circle.radius, r * 20);
    EXPECT_EQ(circle.blueLevel, blue);

    ASSERT_NE(circle.body, nullptr);
    EXPECT_EQ(circle.body->GetType(), b2_dynamicBody);
    // Pixels become metres: a release at (300, 150) puts the body at (10, 5).
    EXPECT_EQ(circle.body->GetPosition(),
              b2Vec2(static_cast<float>(releases[i].x) / 30.0f,
                     static_cast<float>(releases[i].y) / 30.0f));
    const b2Fixture* fixture = circle.body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_EQ(fixture->GetDensity(), r);
    EXPECT_EQ(fixture->GetRestitution(), 0.9f);
    EXPECT_EQ(fixture->GetFriction(), 1.0f);
    // Written in this order of operations because the floats are compared exactly.
    EXPECT_EQ(fixture->GetShape()->m_radius, r * 20 / 30);
  }
  expectBodiesAreCirclesPlusWalls();
}

TEST_F(SandboxCircles, PressesDragsAndMovesAddNothing) {
  app.mousePressed(100, 100, 0);
  app.mouseDragged(150, 120, 0);
  app.mouseMoved(200, 130);
  EXPECT_TRUE(app.circles.empty());
  expectBodiesAreCirclesPlusWalls();
}

TEST_F(SandboxCircles, ReleasesAtTheLimitAddNothingAndLoseNothing) {
  platform::seedRandom(kSeed);
  // A flood at one point, as fast clicking gives it, with frames in between.
  for (std::size_t i = 0; i < SandboxApp::MAX_CIRCLES; ++i) {
    app.mouseReleased(512, 384, static_cast<int>(i % 3));
    // One step after every tenth release, so the world also has to cope with many overlapping
    // bodies while it runs.
    if (i % 10 == 9) app.update();
  }
  ASSERT_EQ(app.circles.size(), SandboxApp::MAX_CIRCLES);
  // A copy, so that the later comparison still has the old values if the app's list changes.
  const std::vector<PhysicsCircle> kept = app.circles;

  // Nothing more, whatever the button or the place, and the generator is left alone.
  const int nextSample = [] {
    std::srand(7);
    return std::rand();
  }();
  std::srand(7);
  for (int i = 0; i < 500; ++i) app.mouseReleased(100 + i, 200, i % 3);
  EXPECT_EQ(std::rand(), nextSample);
  ASSERT_EQ(app.circles.size(), SandboxApp::MAX_CIRCLES);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(app.circles[i].body, kept[i].body);
    EXPECT_EQ(app.circles[i].radius, kept[i].radius);
    EXPECT_EQ(app.circles[i].blueLevel, kept[i].blueLevel);
  }
  expectBodiesAreCirclesPlusWalls();

  // Below the limit a release adds one again, exactly as ever.
  app.keyReleased(platform::KEY_BACKSPACE);
  // Backspace made room for exactly one, so the list is full again and the new circle is the last.
  app.mouseReleased(300, 150, 0);
  ASSERT_EQ(app.circles.size(), SandboxApp::MAX_CIRCLES);
  EXPECT_EQ(app.circles.back().body->GetPosition(), b2Vec2(300 / 30.0f, 150 / 30.0f));
  expectBodiesAreCirclesPlusWalls();
}

TEST_F(SandboxCircles, BackspaceDeletesNewestFirstWithItsBodyThenDoesNothing) {
  platform::seedRandom(kSeed);
  for (int i = 0; i < 4; ++i) app.mouseReleased(150 + 200 * i, 200, 0);
  std::vector<b2Body*> bodies;
  // Kept in order of creation, to show that the survivors stay in place and only the newest goes.
  for (const PhysicsCircle& c : app.circles) bodies.push_back(c.body);

  // The decrement happens in the test, so the body sees 3, 2, 1 and 0, the size expected after
  // each deletion.
  for (std::size_t remaining = 4; remaining-- > 0;) {
    app.keyReleased(platform::KEY_BACKSPACE);
    ASSERT_EQ(app.circles.size(), remaining);
    for (std::size_t i = 0; i < remaining; ++i) EXPECT_EQ(app.circles[i].body, bodies[i]);
    expectBodiesAreCirclesPlusWalls();
    // Steps the world after each deletion, so a body still in use after its removal has a chance
    // to show.
    app.update();
  }

  // The list is already empty here, and one more backspace must be harmless.
  app.keyReleased(platform::KEY_BACKSPACE);
  EXPECT_TRUE(app.circles.empty());
  expectBodiesAreCirclesPlusWalls();
}

TEST_F(SandboxCircles, ACircleDroppedWhereADeletedOneLayLandsOnTheFloor) {
  platform::seedRandom(kSeed);
  app.mouseReleased(512, 600, 0);
  // Long enough for the first circle to settle on the floor, where a body left behind would lie in
  // the way of the second.
  testsupport::stepSeconds(app.box2d, 20);
  app.keyReleased(platform::KEY_BACKSPACE);

  app.mouseReleased(512, 300, 0);
  testsupport::stepSeconds(app.box2d, 20);
  // A lone circle on the floor keeps hopping a little at this step length, so look at the
  // lowest point it reaches: the bottom wall, not the top of an invisible body.
  const PhysicsCircle& dropped = app.circles.back();
  // The y axis points down, so the lowest point reached is the largest value. The 90 updates cover
  // three seconds of hopping.
  float lowest = 0;
  for (int i = 0; i < 90; ++i) {
    app.update();
    lowest = std::max(lowest, dropped.getPosition().y + dropped.radius);
  }
  // A leftover body under the drop would hold the circle up by about its diameter, at least 40
  // pixels, far beyond this tolerance.
  EXPECT_NEAR(lowest, 768.0f, 2.0f);
}

TEST_F(SandboxCircles, DrawsCirclesOldestFirstUnderTheInstructionLine) {
  platform::seedRandom(kSeed);
  app.mouseReleased(200, 200, 0);
  app.mouseReleased(700, 200, 0);

  canvas.beginFrame({1024, 768, 1024, 768});
  app.draw();
  canvas.endFrame();

  const auto vertices = platform::RecordingBackend::allVertices(recorder.frames().back());
  // Each disc takes the same number of vertices, so circle i starts at i * disc with its centre,
  // and the text follows from 2 * disc.
  const std::size_t disc = platform::Canvas::CIRCLE_VERTICES;
  // Strictly more than two discs, or the loop over the text below could pass without checking
  // anything.
  ASSERT_GT(vertices.size(), 2 * disc);
  for (std::size_t i = 0; i < app.circles.size(); ++i) {
    const PhysicsCircle& circle = app.circles[i];
    const platform::Vertex& centre = vertices[i * disc];
    EXPECT_EQ(centre.color, platform::Color(0, 255, circle.blueLevel)) << i;
    EXPECT_FLOAT_EQ(centre.x, circle.getPosition().x) << i;
    EXPECT_FLOAT_EQ(centre.y, circle.getPosition().y) << i;
  }
  for (std::size_t v = 2 * disc; v < vertices.size(); ++v) {
    ASSERT_EQ(vertices[v].color, platform::Color(255)) << "vertex " << v;
  }
}

}  // namespace
