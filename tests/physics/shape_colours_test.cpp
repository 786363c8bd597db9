// The colours shapes draw in: a circle's own colour in place of its random one, and the
// sleeping overlay switched off, awake and asleep, for every shape that fills.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/platform/random.h"
#include "draw_support.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::Vec2f;

// White at alpha 100 over `under`, rounded as 8-bit blending rounds.
Color underTheOverlay(Color under) {
  // The 155 is what alpha 100 leaves of 255, and the 127 turns the cut-off of integer division
  // into rounding to the nearest. A channel of 200 gives (25500 + 31000 + 127) / 255 = 222, and 0
  // gives 100.
  const auto mix = [](int channel) { return (255 * 100 + channel * 155 + 127) / 255; };
  return {mix(under.r), mix(under.g), mix(under.b)};
}

// Every vertex of the frame is in `color`, and there is at least one.
testing::AssertionResult allIn(const std::vector<platform::Vertex>& vertices, Color color) {
  // Without this check a shape that draws nothing would pass, as the loop would find no wrong
  // vertex.
  if (vertices.empty()) return testing::AssertionFailure() << "nothing drawn";
  for (const platform::Vertex& v : vertices) {
    if (!(v.color == color)) {
      return testing::AssertionFailure() << "a vertex in (" << int{v.color.r} << ", "
                                         << int{v.color.g} << ", " << int{v.color.b} << ")";
    }
  }
  return testing::AssertionSuccess();
}

// The tests never step the world, so a body stays awake or asleep as they set it. Their shapes are
// locals and go before the world does.
class ShapeColours : public testing::Test {
 protected:
  void SetUp() override { makeWorld(world, 0, 10); }
  PhysicsWorld world;
};

TEST_F(ShapeColours, ACircleDrawsInTheColourSetAwakeAndUnderTheOverlayAsleep) {
  PhysicsCircle circle = dropCircle(world, 300, 150, 30);
  circle.setColor(Color(200, 40, 90));
  EXPECT_EQ(circle.getColor(), Color(200, 40, 90));
  FrameRecorder frame;
  EXPECT_TRUE(allIn(frame.record([&] { circle.draw(); }), Color(200, 40, 90)));
  circle.body->SetAwake(false);
  EXPECT_TRUE(allIn(frame.record([&] { circle.draw(); }), underTheOverlay(Color(200, 40, 90))));
}

TEST_F(ShapeColours, ACircleWithoutAColourSetDrawsItsRandomOne) {
  PhysicsCircle circle = dropCircle(world, 300, 150, 30);
  // Only blue varies from circle to circle: red stays 0 and green 255.
  EXPECT_EQ(circle.getColor(), Color(0, 255, circle.blueLevel));
}

// The colour is the circle's, not its body's: set before `setup`, it stays, and `setup` still
// takes its one random draw.
TEST_F(ShapeColours, AColourSetBeforeSetupStaysAndSetupStillDrawsItsRandomNumber) {
  // The first seeding reads the sequence's first two numbers, and the second replays it. The
  // circle must then take exactly `sample`, leaving `next` for the call after setup; with no draw
  // that call would return `sample` again.
  platform::seedRandom(99);
  const int sample = std::rand();
  const int next = std::rand();
  platform::seedRandom(99);
  PhysicsCircle circle;
  circle.setColor(Color(10, 20, 30));
  circle.setPhysics(1, 0, 1);
  circle.setup(world.getWorld(), 300, 150, 30);
  EXPECT_EQ(circle.blueLevel, static_cast<int>(platform::randomFromSample(0, 255, sample)));
  EXPECT_EQ(std::rand(), next);
  EXPECT_EQ(circle.getColor(), Color(10, 20, 30));
  const PhysicsCircle copy = circle;
  EXPECT_EQ(copy.getColor(), Color(10, 20, 30));
}

// A shape of each kind that fills, on a dynamic body, and the colour it is drawn in awake.
struct FilledShape {
  const char* name;
  std::function<std::unique_ptr<PhysicsShape>(PhysicsWorld&)> make;
  // Asked of the finished shape, because a random colour is known only once setup has drawn it.
  std::function<Color(const PhysicsShape&)> own;
};

const Color CHOSEN(30, 120, 210);

const FilledShape FILLED_SHAPES[] = {
    {"Circle",
     [](PhysicsWorld& world) -> std::unique_ptr<PhysicsShape> {
       auto circle = std::make_unique<PhysicsCircle>(dropCircle(world, 300, 150, 30));
       circle->setColor(CHOSEN);
       return circle;
     },
     [](const PhysicsShape&) { return CHOSEN; }},
    {"CircleInItsRandomColour",
     [](PhysicsWorld& world) -> std::unique_ptr<PhysicsShape> {
       return std::make_unique<PhysicsCircle>(dropCircle(world, 300, 150, 30));
     },
     [](const PhysicsShape& shape) {
       // The cast holds because this entry's `make` builds a PhysicsCircle.
       return Color(0, 255, static_cast<const PhysicsCircle&>(shape).blueLevel);
     }},
    {"Rect",
     [](PhysicsWorld& world) -> std::unique_ptr<PhysicsShape> {
       auto box = std::make_unique<PhysicsRect>();
       // The body has to be dynamic, since the test puts it to sleep and wakes it, which Box2D
       // ignores for a static one.
       box->setPhysics(1, 0, 1);
       box->setup(world, 200, 100, 40, 20);
       box->color = CHOSEN;
       return box;
     },
     [](const PhysicsShape&) { return CHOSEN; }},
    {"Polygon",
     [](PhysicsWorld& world) -> std::unique_ptr<PhysicsShape> {
       auto polygon = std::make_unique<PhysicsPolygon>();
       polygon->setPhysics(1, 0, 1);
       const std::array<Vec2f, 3> corners{{{400, 100}, {430, 100}, {400, 130}}};
       polygon->setup(world, corners);
       polygon->color = CHOSEN;
       return polygon;
     },
     [](const PhysicsShape&) { return CHOSEN; }},
};

// ShapeColours already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SleepOverlays : public ShapeColours, public testing::WithParamInterface<FilledShape> {};

TEST_P(SleepOverlays, SwitchedOffTheShapeDrawsTheSameAsleepAsAwake) {
  const std::unique_ptr<PhysicsShape> shape = GetParam().make(world);
  ASSERT_TRUE(shape->isBody());
  const Color own = GetParam().own(*shape);
  struct Case {
    bool overlay;
    bool asleep;
    Color drawn;
  };
  // The overlay shows only when it is on and the body sleeps: CHOSEN (30, 120, 210) then turns
  // into (118, 173, 228). Each case sets both switches, so none relies on the one before.
  const Case cases[] = {{true, false, own},
                        {true, true, underTheOverlay(own)},
                        {false, false, own},
                        {false, true, own}};
  FrameRecorder frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.overlay ? "overlay on, " : "overlay off, ")
                                    << (c.asleep ? "asleep" : "awake"));
    shape->setSleepOverlay(c.overlay);
    EXPECT_EQ(shape->hasSleepOverlay(), c.overlay);
    shape->getBody()->SetAwake(!c.asleep);
    // If the body did not take the state, the colours below would be compared for the wrong case,
    // so the test stops here.
    ASSERT_EQ(shape->isSleeping(), c.asleep);
    const auto vertices = frame.record([&] { shape->draw(); });
    EXPECT_TRUE(allIn(vertices, c.drawn));
    // One opaque blend even under the overlay: the white is already mixed into the vertex colours,
    // not laid over them in a translucent second pass.
    EXPECT_EQ(frame.backend.frames().back().blends,
              std::vector<platform::Blend>{platform::Blend::Opaque});
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SleepOverlays, testing::ValuesIn(FILLED_SHAPES), ByName());

TEST_F(ShapeColours, TheOverlayIsOnUntilSwitchedOffAndCopiesKeepTheChoice) {
  // The box is never set up, so the choice has to live in the shape and not in a body.
  PhysicsRect box;
  EXPECT_TRUE(box.hasSleepOverlay());
  box.setSleepOverlay(false);
  const PhysicsRect copy = box;
  EXPECT_FALSE(copy.hasSleepOverlay());
  // It starts with the overlay on, so the assignment has to change it; the copy above covers
  // construction.
  PhysicsRect assigned;
  assigned = box;
  EXPECT_FALSE(assigned.hasSleepOverlay());
}

}  // namespace
