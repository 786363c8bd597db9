// The scale transform and the 2-D camera: recorded vertices against hand-computed ones, the
// maps between screen and world and their round trips, zooming about the pointer, panning, and
// what a camera that cannot be inverted does.
#include "ballpit/platform/camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "draw_support.h"
#include "log_capture.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::errorLine;
using testsupport::FrameRecorder;
using testsupport::LogCapture;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The triangle every transform case draws: a right angle at the origin, legs along +x and +y.
void probe() { triangle({0, 0}, {4, 0}, {0, 3}); }

struct TransformCase {
  const char* name;
  // A std::function, because the camera cases capture cameras that are local to the test. The
  // table must not outlive them.
  std::function<void()> draw;  // transforms, probe(), and whatever ends them
  Vec2f expected[3];
};

// Many cases leave their transform in place, so each one depends on record() starting its frame
// from the identity. Only the cases about popMatrix() and end() undo what they did.
TEST(Scale, AndTheCameraMapTheTriangleAsComputedByHand) {
  // By hand for the corner (0, 0): 512 + 2 (0 - 100) = 312 and 384 + 2 (0 - 50) = 284. With the
  // quarter turn below, (-100, -50) becomes (50, -100), which doubled and added to the anchor
  // gives (612, 184).
  const Camera2D zoomed{{100, 50}, {512, 384}, 2, 0};
  const Camera2D turned{{100, 50}, {512, 384}, 2, 90};
  const Camera2D halved{{0, 0}, {100, 100}, 0.5f, 0};
  const Camera2D doubled{{0, 0}, {0, 0}, 2, 0};
  const TransformCase cases[] = {
      {"scale", [] { scale(2, 3); probe(); }, {{0, 0}, {8, 0}, {0, 9}}},
      {"mirror", [] { scale(-1, 1); probe(); }, {{0, 0}, {-4, 0}, {0, 3}}},
      {"flatten", [] { scale(0, 1); probe(); }, {{0, 0}, {0, 0}, {0, 3}}},
      // The call made last applies first.
      {"translate, then scale", [] { translate(10, 20); scale(2, 2); probe(); },
       {{10, 20}, {18, 20}, {10, 26}}},
      {"scale, then translate", [] { scale(2, 2); translate(10, 20); probe(); },
       {{20, 40}, {28, 40}, {20, 46}}},
      {"rotate, then scale", [] { rotate(90); scale(2, 1); probe(); },
       {{0, 0}, {0, 8}, {-3, 0}}},
      {"scale, then rotate", [] { scale(2, 1); rotate(90); probe(); },
       {{0, 0}, {0, 4}, {-6, 0}}},
      {"popped", [] { pushMatrix(); scale(5, 5); popMatrix(); probe(); },
       {{0, 0}, {4, 0}, {0, 3}}},
      // anchor + zoom (p - target)
      {"camera", [&] { zoomed.begin(); probe(); zoomed.end(); },
       {{312, 284}, {320, 284}, {312, 290}}},
      // anchor + zoom R90 (p - target), with R90 (x, y) = (-y, x)
      {"turned camera", [&] { turned.begin(); probe(); turned.end(); },
       {{612, 184}, {612, 192}, {606, 184}}},
      {"camera after a translate",
       [&] { translate(10, 0); halved.begin(); probe(); halved.end(); },
       {{110, 100}, {112, 100}, {110, 101.5f}}},
      {"translate inside the camera",
       [&] { doubled.begin(); translate(5, 5); probe(); doubled.end(); },
       {{10, 10}, {18, 10}, {10, 16}}},
      {"after the camera's end", [&] { zoomed.begin(); zoomed.end(); probe(); },
       {{0, 0}, {4, 0}, {0, 3}}},
  };
  FrameRecorder frame;
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vertex> v = frame.record(c.draw);
    ASSERT_EQ(v.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(v[i].x, c.expected[i].x, 1e-4f) << "corner " << i;
      EXPECT_NEAR(v[i].y, c.expected[i].y, 1e-4f) << "corner " << i;
    }
  }
}

TEST(Scale, ThatIsNotFiniteIsRefusedAndChangesNothing) {
  FrameRecorder frame;
  // One bad factor is enough to refuse the call: the first two pairs have a good one beside it,
  // which must not be applied alone.
  for (const Vec2f factors : {Vec2f{NaN, 1}, Vec2f{1, INF}, Vec2f{-INF, -INF}}) {
    LogCapture log;
    const std::vector<Vertex> v = frame.record([&] {
      translate(1, 2);
      scale(factors.x, factors.y);
      probe();
    });
    ASSERT_EQ(v.size(), 3u);
    // Only the translate by (1, 2) is left: the corner (4, 0) lands at x = 5 and the corner (0, 3)
    // at y = 5.
    EXPECT_EQ(v[1].x, 5);
    EXPECT_EQ(v[2].y, 5);
    EXPECT_THAT(log.lines, ElementsAre(errorLine("scale : - factors must be finite -")));
  }
}

TEST(Camera, AQuarterTurnIsExact) {
  // -270 degrees is the same turn as 90. Sine and cosine of a rounded angle in radians would leave
  // a tiny residue where the zeros belong, which the exact comparisons below would catch.
  const Camera2D camera{{10, 20}, {512, 384}, 3, -270};
  const Affine m = camera.matrix();
  EXPECT_EQ(m.linear[0][0], 0);
  EXPECT_EQ(m.linear[0][1], -3);
  EXPECT_EQ(m.linear[1][0], 3);
  EXPECT_EQ(m.linear[1][1], 0);
  // The offset from the target, (1, 0), turns into (0, 1), grows to (0, 3) and is added to the
  // anchor (512, 384).
  EXPECT_EQ(camera.worldToScreen({11, 20}), (Vec2f{512, 387}));
}

// The spacing of floats at the larger coordinate of `p`: how far a world point's own rounding
// can move it.
float floatSpacing(Vec2f p) {
  // Floats thin out as they grow, so the larger coordinate sets the worst case. At 4e6
  // neighbouring floats are 0.25 apart.
  const float m = std::max(std::abs(p.x), std::abs(p.y));
  return std::nextafter(m, INF) - m;
}

struct CameraCase {
  const char* name;
  Camera2D camera;
};

// Shared by the round trip, zoom and pan tests, and all within the limits a camera accepts. The
// last two put the target so far out that float rounding shows on screen, and 721.5 degrees is
// more than two full turns.
const CameraCase CAMERAS[] = {
    {"identity", {{0, 0}, {0, 0}, 1, 0}},
    {"centred", {{512, 384}, {512, 384}, 1, 0}},
    {"zoomed out", {{300, 200}, {512, 384}, 0.1f, 0}},
    {"zoomed in", {{300, 200}, {512, 384}, 10, 0}},
    {"turned", {{-40, 75}, {512, 384}, 2.5f, 30}},
    {"turned back far", {{-3000, 12000}, {512, 384}, 0.5f, -135}},
    {"far and zoomed in", {{1e5f, -2e5f}, {512, 384}, 10, 721.5f}},
    {"far and zoomed out", {{-4e6f, 3e6f}, {100, 50}, 0.1f, 200}},
};

// These include points off a 1024 by 768 screen and fractional ones, since a pointer need not lie
// on a whole pixel inside the window.
const Vec2f POINTERS[] = {{0, 0}, {1024, 768}, {300.25f, 600.75f}, {-50, 900}, {512, 384}};

TEST(Camera, ScreenToWorldToScreenComesBackWithinWhatTheWorldFloatHolds) {
  for (const CameraCase& c : CAMERAS) {
    SCOPED_TRACE(c.name);
    for (const Vec2f screen : POINTERS) {
      const Vec2f world = c.camera.screenToWorld(screen);
      const Vec2f back = c.camera.worldToScreen(world);
      // The world point is rounded to a float, and going back to the screen magnifies that error
      // by the zoom. Near 2e5 floats are about 0.016 apart, so at zoom 10 the result may be some
      // 0.16 pixels off.
      const float tolerance = 1e-4f + c.camera.zoom * floatSpacing(world);
      EXPECT_NEAR(back.x, screen.x, tolerance) << screen.x << ", " << screen.y;
      EXPECT_NEAR(back.y, screen.y, tolerance) << screen.x << ", " << screen.y;

      // The other way round, and as drawn.
      const Vec2f again = c.camera.screenToWorld(back);
      // In this direction the screen point's rounding is divided by the zoom, so it weighs most
      // when zoomed out.
      const float worldTolerance = floatSpacing(world) + floatSpacing(back) / c.camera.zoom;
      EXPECT_NEAR(again.x, world.x, worldTolerance);
      EXPECT_NEAR(again.y, world.y, worldTolerance);
      const Vec2f drawn = c.camera.matrix().apply(world);
      // The matrix folds the target into its translation, which can be far larger than the result.
      // For the camera far out at zoom 10 it is near 2e6, where floats are 0.125 apart, so the
      // bound follows the translation and not the point.
      const float drawTolerance = 1e-4f + 4 * floatSpacing({c.camera.matrix().translation[0],
                                                            c.camera.matrix().translation[1]});
      EXPECT_NEAR(drawn.x, back.x, drawTolerance);
      EXPECT_NEAR(drawn.y, back.y, drawTolerance);
    }
  }
}

TEST(Camera, NearTheOriginTheRoundTripIsWithinAHundredThousandthOfAPixel) {
  for (const float zoom : {0.1f, 0.5f, 1.0f, 3.0f, 10.0f}) {
    for (const float degrees : {0.0f, 17.0f, 90.0f, -120.0f}) {
      // With the target at the origin, world coordinates stay small: even at zoom 0.1 the farthest
      // point is only about 130 units out. A fixed tolerance is therefore enough, without the
      // allowance for spacing used above.
      const Camera2D camera{{0, 0}, {5, 5}, zoom, degrees};
      for (const Vec2f screen : {Vec2f{0, 0}, Vec2f{10, 3}, Vec2f{-7.5f, 9.25f}}) {
        const Vec2f back = camera.worldToScreen(camera.screenToWorld(screen));
        EXPECT_NEAR(back.x, screen.x, 1e-4f) << zoom << " " << degrees;
        EXPECT_NEAR(back.y, screen.y, 1e-4f) << zoom << " " << degrees;
      }
    }
  }
}

TEST(Camera, ZoomAboutKeepsTheWorldPointUnderThePointer) {
  // The last two push every camera past a limit: 0.1 times 1e9 is far above 4096, and 10 times
  // 1e-9 far below 1/4096. The zoom is then clamped without a log line, and the point must still
  // hold at the clamped zoom.
  const float factors[] = {1.25f, 0.8f, 3, 0.01f, 1e9f, 1e-9f};
  for (const CameraCase& c : CAMERAS) {
    SCOPED_TRACE(c.name);
    for (const float factor : factors) {
      for (const Vec2f pointer : POINTERS) {
        Camera2D camera = c.camera;
        // Has to be read before the zoom changes, as it is the world point that must stay under
        // the pointer.
        const Vec2f held = camera.screenToWorld(pointer);
        LogCapture log;
        camera.zoomAbout(pointer, factor);
        EXPECT_THAT(log.lines, IsEmpty());
        const float expectedZoom =
            std::clamp(c.camera.zoom * factor, CAMERA_MIN_ZOOM, CAMERA_MAX_ZOOM);
        EXPECT_FLOAT_EQ(camera.zoom, expectedZoom) << factor;
        EXPECT_EQ(camera.rotation, c.camera.rotation);
        const Vec2f there = camera.worldToScreen(held);
        // The new target is a float too: its rounding, magnified, and the held point's.
        const float tolerance =
            1e-3f + camera.zoom * (floatSpacing(camera.target) + floatSpacing(held));
        // The bound is tight near the origin and loose far out: at zoom 4096 with a target near
        // 4e6, two spacings of 0.25 come to 2048 pixels.
        EXPECT_NEAR(there.x, pointer.x, tolerance) << factor;
        EXPECT_NEAR(there.y, pointer.y, tolerance) << factor;
      }
    }
  }
}

// The drag is in screen pixels, so the target moves the opposite way, by the drag turned back and
// divided by the zoom. For the camera at zoom 10 without a turn, a drag of (30, 0) takes the
// target's x from 300 to 297.
TEST(Camera, PanMovesTheWorldWithTheDrag) {
  const Vec2f drags[] = {{30, 0}, {0, -12.5f}, {-200, 140}};
  for (const CameraCase& c : CAMERAS) {
    SCOPED_TRACE(c.name);
    for (const Vec2f drag : drags) {
      const Vec2f pointer{400, 300};
      Camera2D camera = c.camera;
      // Taken before the pan, so that the same world point can be found again on the screen
      // afterwards.
      const Vec2f grabbed = camera.screenToWorld(pointer);
      camera.pan(drag);
      EXPECT_EQ(camera.zoom, c.camera.zoom);
      const Vec2f there = camera.worldToScreen(grabbed);
      const float tolerance =
          1e-3f + camera.zoom * (floatSpacing(camera.target) + floatSpacing(grabbed));
      EXPECT_NEAR(there.x, pointer.x + drag.x, tolerance);
      EXPECT_NEAR(there.y, pointer.y + drag.y, tolerance);
    }
  }
}

TEST(Camera, RefusesZoomsAndDragsItCouldNotUndo) {
  struct Case {
    const char* name;
    // Takes the camera by reference, so the test can see what a refused call left behind.
    std::function<void(Camera2D&)> act;
    const char* message;
  };
  const Case cases[] = {
      {"zoom by 0",
       [](Camera2D& c) {
         c.zoomAbout({1, 1}, 0);
       },
       "Camera2D :: zoomAbout : - factor must be finite and above 0 -"},
      {"zoom by -2",
       [](Camera2D& c) {
         c.zoomAbout({1, 1}, -2);
       },
       "Camera2D :: zoomAbout : - factor must be finite and above 0 -"},
      {"zoom by NaN",
       [](Camera2D& c) {
         c.zoomAbout({1, 1}, NaN);
       },
       "Camera2D :: zoomAbout : - factor must be finite and above 0 -"},
      {"zoom by infinity",
       [](Camera2D& c) {
         c.zoomAbout({1, 1}, INF);
       },
       "Camera2D :: zoomAbout : - factor must be finite and above 0 -"},
      {"zoom about NaN",
       [](Camera2D& c) {
         // The factor is a good one, so the message can only come from the point.
         c.zoomAbout({NaN, 1}, 2);
       },
       "Camera2D :: zoomAbout : - point must be finite and within 1e30 -"},
      {"pan by infinity",
       [](Camera2D& c) {
         c.pan({0, INF});
       },
       "Camera2D :: pan : - delta must be finite -"},
      {"pan out of range",
       [](Camera2D& c) {
         // A finite float, so it passes the check on the delta. Divided by the zoom of 2 it would
         // still move the target by 1.5e38, far beyond 1e30.
         c.pan({3e38f, 0});
       },
       "Camera2D :: pan : - target would leave the range of 1e30 -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Camera2D before{{10, 20}, {512, 384}, 2, 30};
    Camera2D camera = before;
    LogCapture log;
    c.act(camera);
    EXPECT_THAT(log.lines, ElementsAre(errorLine(c.message)));
    // A refused call must leave both fields alone, not just one of them. A NaN written to either
    // would fail here too, as it equals nothing.
    EXPECT_EQ(camera.target, before.target);
    EXPECT_EQ(camera.zoom, before.zoom);
  }
}

TEST(Camera, ThatCannotBeInvertedSaysSoAndDrawsAsTheIdentity) {
  struct Case {
    const char* name;
    Camera2D camera;
    const char* reason;
  };
  // Each camera has one bad field and good values in the others, so the reason logged can only be
  // about that field. The fields are plain values that accept anything; the check comes when the
  // camera is used.
  const Case cases[] = {
      {"zoom 0", {{1, 2}, {3, 4}, 0, 0}, "zoom must be from 1/4096 to 4096"},
      {"negative zoom", {{1, 2}, {3, 4}, -1, 0}, "zoom must be from 1/4096 to 4096"},
      {"zoom too large", {{1, 2}, {3, 4}, 8192, 0}, "zoom must be from 1/4096 to 4096"},
      {"NaN zoom", {{1, 2}, {3, 4}, NaN, 0}, "zoom must be from 1/4096 to 4096"},
      {"infinite rotation", {{1, 2}, {3, 4}, 1, INF}, "rotation must be finite"},
      {"NaN target", {{NaN, 2}, {3, 4}, 1, 0}, "target must be finite and within 1e30"},
      {"far anchor", {{1, 2}, {3, 4e30f}, 1, 0}, "anchor must be finite and within 1e30"},
  };
  FrameRecorder frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.camera.isWorkable());
    LogCapture log;
    const std::vector<Vertex> v = frame.record([&] {
      // Set before begin(), to show that a camera drawing as the identity keeps the transform
      // around it and doesn't reset it.
      translate(7, 0);
      c.camera.begin();
      probe();
      c.camera.end();
      // Drawn after end(), to show that begin() and end() still balance for a bad camera: the
      // translate must survive, neither lost nor applied twice.
      probe();
    });
    ASSERT_EQ(v.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 3) {
      // The corner (4, 0) moved by 7, for the triangle inside the camera and for the one after it.
      EXPECT_EQ(v[i + 1].x, 11) << "drawn as the identity, then the translate alone";
      EXPECT_EQ(v[i + 2].y, 3);
    }
    EXPECT_EQ(c.camera.screenToWorld({5, 6}), (Vec2f{5, 6}));
    EXPECT_EQ(c.camera.worldToScreen({5, 6}), (Vec2f{5, 6}));
    EXPECT_EQ(c.camera.matrix(), Affine::identity());
    const std::string reason = std::string(" : - ") + c.reason + " -";
    // ElementsAre checks the order as well, so this list follows the order of the calls above.
    // Each of the four logs one line, and end() adds none.
    EXPECT_THAT(log.lines, ElementsAre(errorLine("Camera2D :: begin" + reason),
                                       errorLine("Camera2D :: screenToWorld" + reason),
                                       errorLine("Camera2D :: worldToScreen" + reason),
                                       errorLine("Camera2D :: matrix" + reason)));
  }
  // A camera nobody has set up must be usable as it is.
  EXPECT_TRUE((Camera2D{}).isWorkable());
}

TEST(Camera, WithoutACanvasBeginAndEndDoNothing) {
  // Cleared explicitly, so the test doesn't depend on what ran before it.
  setCurrentCanvas(nullptr);
  // The camera itself is workable, so it is the absent canvas that the two calls have to cope
  // with.
  const Camera2D camera{{1, 2}, {3, 4}, 2, 10};
  camera.begin();
  camera.end();
  EXPECT_EQ(currentCanvas(), nullptr);
}

}  // namespace
}  // namespace platform
