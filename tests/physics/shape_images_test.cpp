// Shapes that carry an image: drawn in place of the fill over the shape's extent in the body's
// frame, in white, following the body; the sleeping overlay still the shape's own; copies
// carry the image, and an empty one brings the fill back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "ballpit/physics/physics_circle.h"
#include "ballpit/physics/physics_polygon.h"
#include "ballpit/physics/physics_rect.h"
#include "ballpit/physics/physics_world.h"
#include "ballpit/physics/pixels.h"
#include "ballpit/platform/image.h"
#include "draw_support.h"
#include "param_names.h"
#include "physics_support.h"

namespace {

using namespace testsupport;
using platform::Color;
using platform::Vec2f;

// The image is built on the first call and kept for the whole run, so every caller gets the same
// object. The tests rely on that: they compare pixels().data() pointers to tell a shared image
// from an equal one. Its 16 bytes are 2 x 2 pixels of four channels.
const platform::Image& picture() {
  static const platform::Image image = [] {
    const std::array<std::uint8_t, 16> pixels{255, 0, 0,   255, 0,   255, 0,   255,
                                              0,   0, 255, 255, 255, 255, 255, 255};
    return platform::Image::fromPixels(2, 2, pixels);
  }();
  return image;
}

// A shape of each kind that fills, with the extent its image covers in the body's frame.
struct ImageShape {
  const char* name;
  // Returns the base type, so one test body serves every kind. The shape's body belongs to the
  // world passed in.
  std::function<std::unique_ptr<PhysicsShape>(PhysicsWorld&)> make;
  // Measured from the body's origin, not from the world's: a rectangle 80 by 40 about its centre
  // starts at (-40, -20).
  Vec2f topLeft;
  Vec2f size;
};

// GoogleTest prints a parameter through this in its messages; without it a case would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ImageShape& s) { return out << s.name; }

const ImageShape IMAGE_SHAPES[] = {
    {"Rectangle",
     [](PhysicsWorld& world) {
       auto rect = std::make_unique<PhysicsRect>();
       rect->setPhysics(1, 0, 1);
       rect->setup(world, 300, 150, 80, 40);
       rect->color = Color(200, 40, 90);
       return rect;
     },
     {-40, -20},
     {80, 40}},
    {"Circle",
     [](PhysicsWorld& world) {
       // The heap shape is made from the one dropCircle returns and goes on with the same body.
       return std::make_unique<PhysicsCircle>(dropCircle(world, 300, 150, 30));
     },
     {-30, -30},
     {60, 60}},
    {"Polygon",
     [](PhysicsWorld& world) {
       auto polygon = std::make_unique<PhysicsPolygon>();
       polygon->setPhysics(1, 0, 1);
       // A parallelogram, whose centroid, the body's origin, is its centre (300, 150).
       const std::array<Vec2f, 4> corners{{{280, 130}, {330, 140}, {320, 170}, {270, 160}}};
       // The corners span x 270 to 330 and y 130 to 170, so about (300, 150) the extent starts at
       // (-30, -20) and measures 60 by 40.
       polygon->setup(world, corners);
       polygon->color = Color(30, 120, 210);
       return polygon;
     },
     {-30, -20},
     {60, 40}},
};

class ShapeImages : public testing::TestWithParam<ImageShape> {
 protected:
  void SetUp() override { makeWorld(world, 0, 10); }

  // What `shape.draw()` hands the backend: its textured calls, and its coloured vertices.
  struct Drawn {
    std::vector<platform::RecordingBackend::TexturedCall> images;
    std::vector<platform::Vertex> fill;
  };
  // Reads the textured calls after record() has returned, because only then is the last frame of
  // the backend the one just drawn.
  Drawn draw(PhysicsShape& shape) {
    Drawn drawn;
    drawn.fill = frame.record([&] { shape.draw(); });
    drawn.images = frame.backend.frames().back().texturedCalls;
    return drawn;
  }

  PhysicsWorld world;
  FrameRecorder frame;
};

TEST_P(ShapeImages, TheImageCoversTheShapesExtentInWhiteAndFollowsTheBody) {
  const std::unique_ptr<PhysicsShape> shape = GetParam().make(world);
  ASSERT_TRUE(shape->isBody());
  shape->setImage(picture());
  EXPECT_EQ(shape->getImage().pixels().data(), picture().pixels().data());
  // A pose unlike the one the shape was made with, and turned, so an image left at the old place
  // or drawn upright fails. The angle is in radians.
  shape->body->SetTransform({pixelsToMetres(400), pixelsToMetres(200)}, 0.5f);

  const Drawn drawn = draw(*shape);
  EXPECT_TRUE(drawn.fill.empty()) << "a fill beside the image";
  ASSERT_EQ(drawn.images.size(), 1u);
  const auto& vertices = drawn.images[0].vertices;
  ASSERT_EQ(vertices.size(), 6u);
  // The extent's corners in the body's frame, turned by the body's angle and moved to it.
  const Vec2f tl = GetParam().topLeft;
  const Vec2f size = GetParam().size;
  const Vec2f corners[4] = {
      tl, {tl.x + size.x, tl.y}, {tl.x + size.x, tl.y + size.y}, {tl.x, tl.y + size.y}};
  // Two triangles that share the diagonal from the top left corner to the bottom right one, as
  // indices into `corners`.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  // getDrawRotation() is in degrees, while std::cos and std::sin take radians.
  const float angle = shape->getDrawRotation() * 3.14159265f / 180;
  const Vec2f at = shape->getDrawPosition();
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Vec2f local = corners[order[i]];
    // For the rectangle's corner (-40, -20), with the body at (400, 200) and turned by 0.5, this
    // gives about (374.5, 163.3).
    EXPECT_NEAR(vertices[i].x, at.x + local.x * std::cos(angle) - local.y * std::sin(angle), 1e-3);
    EXPECT_NEAR(vertices[i].y, at.y + local.x * std::sin(angle) + local.y * std::cos(angle), 1e-3);
    EXPECT_EQ(vertices[i].color, Color(255));
  }
  // The loop above takes its pose from the shape itself, so the pose has to be checked against the
  // one set by hand.
  EXPECT_NEAR(at.x, 400, 1e-3);
  EXPECT_NEAR(shape->getDrawRotation(), 0.5f * 180 / 3.14159265f, 1e-3);
}

TEST_P(ShapeImages, AsleepTheShapesOwnOverlayLiesOverTheImage) {
  const std::unique_ptr<PhysicsShape> shape = GetParam().make(world);
  shape->setImage(picture());
  // Puts the body to sleep directly, so no stepping is needed to get there.
  shape->body->SetAwake(false);
  const Drawn asleep = draw(*shape);
  ASSERT_EQ(asleep.images.size(), 1u);
  ASSERT_FALSE(asleep.fill.empty());
  for (const platform::Vertex& v : asleep.fill) EXPECT_EQ(v.color, Color(255, 100));
  EXPECT_EQ(frame.backend.frames().back().texturedCalls[0].index, 0u) << "the overlay on top";

  shape->setSleepOverlay(false);
  // The body is still asleep here: with the overlay off and the image in place of the fill, no
  // coloured vertex is left.
  EXPECT_TRUE(draw(*shape).fill.empty());
}

TEST_P(ShapeImages, CopiesCarryTheImageAndAnEmptyOneBringsTheFillBack) {
  const std::unique_ptr<PhysicsShape> shape = GetParam().make(world);
  const Drawn filled = draw(*shape);
  shape->setImage(picture());
  // Copying through the base type drops what belongs to the kind, so the image has to be held by
  // PhysicsShape for this to pass. The equal pointers below show that the pixels are shared, not
  // duplicated.
  const PhysicsShape copy = *shape;
  EXPECT_EQ(copy.getImage().pixels().data(), picture().pixels().data());

  shape->setImage(platform::Image());
  const Drawn again = draw(*shape);
  EXPECT_TRUE(again.images.empty());
  ASSERT_EQ(again.fill.size(), filled.fill.size());
  // Exact comparison works because the world isn't stepped between the two draws.
  for (std::size_t i = 0; i < again.fill.size(); ++i) {
    EXPECT_EQ(again.fill[i].x, filled.fill[i].x);
    EXPECT_EQ(again.fill[i].color, filled.fill[i].color);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShapeImages, testing::ValuesIn(IMAGE_SHAPES), testsupport::ByName());

TEST(ShapeImagesMany, FiveHundredBoxesOfOneImageAreOneDrawCall) {
  PhysicsWorld world;
  makeWorld(world, 0, 10);
  std::vector<PhysicsRect> boxes(500);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i].setPhysics(1, 0, 1);
    // A grid of 50 columns with a pitch of 20, so boxes of 18 don't touch. Integer division gives
    // the row: box 499 is in column 49 and row 9, at (1000, 280).
    boxes[i].setup(world, 20 + static_cast<float>(i % 50) * 20,
                   100 + static_cast<float>(i / 50) * 20, 18, 18);
    boxes[i].setImage(picture());
  }
  FrameRecorder frame;
  frame.record([&] {
    for (PhysicsRect& box : boxes) box.draw();
  });
  const auto& drawn = frame.backend.frames().back();
  EXPECT_EQ(drawn.drawCallCount(), 1u);
  // The boxes hold the same image, so a single texture serves them all; one texture per box would
  // also break the single draw call.
  EXPECT_EQ(frame.backend.createdTextures().size(), 1u);
}

}  // namespace
