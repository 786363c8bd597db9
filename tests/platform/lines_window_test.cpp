// Wide lines, their corners and outlines as the renderers paint them, in real windows on a
// private X server: the fixed-function renderer, and the shader one in a 3.2 core-profile and
// an OpenGL ES 2.0 context. Width 3 is exactly 3 rows; corners leave no gap and reach no
// farther than the miter limit; outlines stay in their band along the shape's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"
#include "gl_contexts.h"
#include "param_names.h"
#include "platform/gl_backend.h"
#include "platform/glfw.h"
#include "platform/leak_check.h"
#include "platform/shader_backend.h"
#include "x_session.h"

namespace {

using platform::Canvas;
using platform::Vec2f;
using testsupport::Context;
using testsupport::Image;
using testsupport::Rgb;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

struct Renderer {
  const char* name;
  Context context;
};

std::ostream& operator<<(std::ostream& out, const Renderer& r) { return out << r.name; }

// One window with the renderer's context on a private X server, for one test.
class LinePixels : public testing::TestWithParam<Renderer> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready()) << server.error();
    setenv("DISPLAY", server.name().c_str(), 1);
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    const Context context = GetParam().context;
    testsupport::hintsFor(context);
    window = glfwCreateWindow(WIDTH, HEIGHT, "", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    if (context == Context::Compatibility) {
      renderer = std::make_unique<platform::GlBackend>();
    } else {
      auto shaders = std::make_unique<platform::ShaderBackend>(
          context == Context::Core ? platform::GlslVersion::Core150 : platform::GlslVersion::Es100);
      ASSERT_TRUE(shaders->ready()) << shaders->error();
      renderer = std::move(shaders);
    }
  }

  void TearDown() override {
    renderer.reset();
    if (window != nullptr) glfwDestroyWindow(window);
    // Ending the library unloads the driver, whose memory would then look lost.
    platform::keepLoadedLibrariesUntilExit();
    glfwTerminate();
  }

  // What `draw` paints in white on black at `contentScale`, the top row first.
  Image paint(float contentScale, const std::function<void()>& draw) {
    platform::RecordingBackend recording;
    Canvas canvas(recording);
    platform::setCurrentCanvas(&canvas);
    canvas.beginFrame({WIDTH, HEIGHT, WIDTH / contentScale, HEIGHT / contentScale,
                       platform::Color(0, 0, 0), contentScale});
    platform::setColor(255);
    draw();
    canvas.endFrame();
    platform::setCurrentCanvas(nullptr);

    const platform::RecordingBackend::Frame& frame = recording.frames().back();
    const std::vector<std::uint8_t> rgba =
        testsupport::drawAndRead(*renderer, frame, {}, WIDTH, HEIGHT);
    EXPECT_EQ(platform::takeGlErrors(), "");
    Image image{WIDTH, HEIGHT, std::vector<Rgb>(static_cast<std::size_t>(WIDTH) * HEIGHT)};
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        const std::uint8_t* p = &rgba[static_cast<std::size_t>((HEIGHT - 1 - y) * WIDTH + x) * 4];
        image.pixels[static_cast<std::size_t>(y * WIDTH + x)] = {p[0], p[1], p[2]};
      }
    }
    return image;
  }

  testsupport::XServer server;
  GLFWwindow* window = nullptr;
  std::unique_ptr<platform::RenderBackend> renderer;
};

bool isPainted(const Image& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height &&
         image.at(x, y) != testsupport::BLACK;
}

// The pixels of `colour` fill a box: `box` itself, but for its ends along a row (or a column),
// which may each lie up to `endSlack` pixels off.
testing::AssertionResult fillsBox(const Image& image, Rgb colour, testsupport::PixelBox box,
                                  bool alongARow, int endSlack) {
  const auto bounds = testsupport::boundsOf(image, colour);
  if (!bounds) return testing::AssertionFailure() << "nothing painted";
  int count = 0;
  for (const Rgb& p : image.pixels) count += p == colour ? 1 : 0;
  const int area = (bounds->right - bounds->left + 1) * (bounds->bottom - bounds->top + 1);
  const auto off = [](int a, int b) { return std::abs(a - b); };
  const bool across = alongARow ? bounds->top == box.top && bounds->bottom == box.bottom
                                : bounds->left == box.left && bounds->right == box.right;
  const bool ends =
      alongARow
          ? off(bounds->left, box.left) <= endSlack && off(bounds->right, box.right) <= endSlack
          : off(bounds->top, box.top) <= endSlack && off(bounds->bottom, box.bottom) <= endSlack;
  if (!across || !ends || count != area) {
    return testing::AssertionFailure()
           << count << " pixels in columns " << bounds->left << " to " << bounds->right
           << " and rows " << bounds->top << " to " << bounds->bottom << ", not columns "
           << box.left << " to " << box.right << " and rows " << box.top << " to " << box.bottom;
  }
  return testing::AssertionSuccess();
}

// How far the wide band reaches above (or left of) the rows (or columns) of the line of width
// 1 at the same place: it is centred on them, half a device pixel higher where it cannot be.
int reachBefore(int wideDevicePixels, float contentScale) {
  return (wideDevicePixels - platform::fontBlockPixels(contentScale) + 1) / 2;
}

// The line of width 1 ends on the device grid or on pixel centres, as does a wide one of the
// same parity; a wide one of the other parity ends on pixel centres where the thin one ends on
// the grid (at a scale whose line of width 1 is even), and how the rasteriser breaks that tie
// at a fractional scale is up to float rounding.
bool endsOffTheThinLinesEnds(int wideDevicePixels, float contentScale) {
  const int thin = platform::fontBlockPixels(contentScale);
  return (wideDevicePixels - thin) % 2 != 0 && wideDevicePixels % 2 != 0;
}

TEST_P(LinePixels, AWidthThreeLineAlongARowOrAColumnPaintsExactlyThreeLogicalPixelsAcross) {
  constexpr Rgb THIN{255, 0, 0};
  constexpr Rgb WIDE{255, 255, 255};
  for (const float s : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(s);
    const int wide = platform::fontBlockPixels(3 * s);
    const int reach = reachBefore(wide, s);
    for (const bool alongARow : {true, false}) {
      SCOPED_TRACE(alongARow ? "row" : "column");
      const auto place = [&](float across, float along) {
        return alongARow ? Vec2f{along, across} : Vec2f{across, along};
      };
      const Image image = paint(s, [&] {
        platform::setColor(THIN.r, THIN.g, THIN.b);
        platform::line(place(20, 10), place(20, 110));
        platform::setColor(WIDE.r, WIDE.g, WIDE.b);
        platform::setLineWidth(3);
        platform::line(place(60, 10), place(60, 110));
      });
      // The line of width 1 gives the extent along the line; the wide one is as long.
      const auto thin = testsupport::boundsOf(image, THIN);
      ASSERT_TRUE(thin.has_value());
      const int first = static_cast<int>(std::round(60 * s)) - reach;
      testsupport::PixelBox box = *thin;
      if (alongARow) {
        box.top = first;
        box.bottom = first + wide - 1;
      } else {
        box.left = first;
        box.right = first + wide - 1;
      }
      EXPECT_TRUE(fillsBox(image, WIDE, box, alongARow, endsOffTheThinLinesEnds(wide, s) ? 1 : 0));
    }
  }
  EXPECT_EQ(platform::fontBlockPixels(3), 3) << "at scale 1, three rows";
}

struct P {
  double x;
  double y;
};

double distanceToSegment(P p, P a, P b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool inTriangle(P p, P a, P b, P c) {
  const double d1 = cross(a, b, p);
  const double d2 = cross(b, c, p);
  const double d3 = cross(c, a, p);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// A path as the renderer is given it: the points, and the segments between them.
struct Stroke {
  std::vector<P> points;
  bool closed;
  double half;

  std::size_t segments() const { return closed ? points.size() : points.size() - 1; }
  P from(std::size_t i) const { return points[i]; }
  P to(std::size_t i) const { return points[(i + 1) % points.size()]; }

  double distance(P p) const {
    double nearest = 1e300;
    for (std::size_t i = 0; i < segments(); ++i) {
      nearest = std::min(nearest, distanceToSegment(p, from(i), to(i)));
    }
    return nearest;
  }

  // Within a side's band, between its ends.
  bool inSide(P p, std::size_t i) const {
    const P a = from(i);
    const P b = to(i);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length;
    const double across = std::abs(cross(a, b, p)) / length;
    return along >= 0 && along <= length && across <= half;
  }

  // The wedge outside a corner that the sides' square ends leave open, closed by its bevel.
  bool inBevel(P p, std::size_t corner) const {
    const P before = points[(corner + points.size() - 1) % points.size()];
    const P at = points[corner];
    const P after = points[(corner + 1) % points.size()];
    const auto endOf = [&](P a, P b) {
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const double side = cross(before, at, after) > 0 ? -half : half;
      return P{at.x - (b.y - a.y) / length * side, at.y + (b.x - a.x) / length * side};
    };
    return inTriangle(p, at, endOf(before, at), endOf(at, after));
  }

  // What a stroke with no gap covers: every side's band and every corner's bevel.
  bool covers(P p) const {
    for (std::size_t i = 0; i < segments(); ++i) {
      if (inSide(p, i)) return true;
    }
    const std::size_t firstCorner = closed ? 0 : 1;
    const std::size_t endCorner = closed ? points.size() : points.size() - 1;
    for (std::size_t c = firstCorner; c < endCorner; ++c) {
      if (inBevel(p, c)) return true;
    }
    return false;
  }
};

P centreOf(int x, int y) { return {x + 0.5, y + 0.5}; }

// The stroke of `points` at `width` at scale 1: the path runs through the middle of the pixels
// the line of width 1 paints, or half a pixel above and left of it for an even width.
Stroke strokeAt(const std::vector<Vec2f>& points, bool closed, float width) {
  const int devicePixels = platform::fontBlockPixels(width);
  const double offset = devicePixels / 2.0 - reachBefore(devicePixels, 1);
  Stroke stroke{{}, closed, devicePixels / 2.0};
  for (const Vec2f p : points) stroke.points.push_back({p.x + offset, p.y + offset});
  return stroke;
}

struct Polyline {
  const char* name;
  std::vector<Vec2f> points;
  bool closed;
  float width;
};

const Polyline POLYLINES[] = {
    {"RightAngle", {{100, 100}, {300, 100}, {300, 300}}, false, 7},
    {"Acute", {{100, 100}, {400, 100}, {120, 260}}, false, 7},
    {"Obtuse", {{100, 300}, {300, 300}, {450, 200}}, false, 9},
    {"AlmostStraightBack", {{100, 200}, {500, 200}, {100, 215}}, false, 7},
    {"SteepZigZag", {{40, 300}, {100, 150}, {160, 300}, {220, 150}, {280, 300}}, false, 6},
    {"ZigZag", {{300, 300}, {360, 240}, {420, 300}, {480, 240}, {540, 300}}, false, 5},
    {"ClosedSquare", {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, true, 8},
    {"ClosedTriangle", {{320, 60}, {600, 420}, {80, 400}}, true, 5},
};

TEST_P(LinePixels, WidePolylinesLeaveNoGapAtACornerAndReachNoFartherThanTheMiterLimit) {
  for (const Polyline& c : POLYLINES) {
    SCOPED_TRACE(c.name);
    const Image image = paint(1, [&] {
      platform::setLineWidth(c.width);
      platform::polyline(c.points, c.closed);
    });
    const Stroke stroke = strokeAt(c.points, c.closed, c.width);
    int gaps = 0;
    int beyond = 0;
    int alongThePath = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const P centre = centreOf(x, y);
        if (isPainted(image, x, y)) {
          if (stroke.distance(centre) > stroke.half * Canvas::MITER_LIMIT + 1e-3) ++beyond;
          continue;
        }
        // Well inside what the sides and the corners' bevels cover, and so painted.
        bool inside = true;
        for (const P d : {P{0, 0}, P{-0.5, 0}, P{0.5, 0}, P{0, -0.5}, P{0, 0.5}}) {
          inside = inside && stroke.covers({centre.x + d.x, centre.y + d.y});
        }
        if (inside) ++gaps;
      }
    }
    // Square ends cut the pixels they cross at their centres: up to a pixel short of an open
    // end, the pixels the path crosses are its own.
    const P start = stroke.points.front();
    const P end = stroke.points.back();
    for (std::size_t i = 0; i < stroke.segments(); ++i) {
      const P a = stroke.from(i);
      const P b = stroke.to(i);
      const int steps = static_cast<int>(4 * std::hypot(b.x - a.x, b.y - a.y));
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const P p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        const bool nearAnEnd = std::hypot(p.x - start.x, p.y - start.y) < 1 ||
                               std::hypot(p.x - end.x, p.y - end.y) < 1;
        if (!c.closed && nearAnEnd) continue;
        if (!isPainted(image, static_cast<int>(std::floor(p.x)),
                       static_cast<int>(std::floor(p.y)))) {
          ++alongThePath;
        }
      }
    }
    EXPECT_EQ(gaps, 0) << "unpainted pixels inside the sides or the corners";
    EXPECT_EQ(alongThePath, 0) << "unpainted pixels along the path";
    EXPECT_EQ(beyond, 0) << "painted pixels beyond the miter limit";
  }
}

// A rectangle's outline is a frame: the band of the width around the pixels of its edge, its
// corners filled.
TEST_P(LinePixels, ARectsOutlineIsExactlyAFrameOfItsWidth) {
  struct Case {
    float width;
    float contentScale;
  };
  const float x = 50;
  const float y = 40;
  const float w = 200;
  const float h = 120;
  for (const Case c :
       {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 1}, Case{7, 1}, Case{3, 2}, Case{2, 1.5f}}) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " at scale " << c.contentScale);
    const Image image = paint(c.contentScale, [&] {
      platform::setLineWidth(c.width);
      platform::rectOutline(x, y, w, h);
    });
    const int band = platform::fontBlockPixels(c.width * c.contentScale);
    const int reach = reachBefore(band, c.contentScale);
    const auto device = [&](float logical) {
      return static_cast<int>(std::round(logical * c.contentScale));
    };
    const testsupport::PixelBox outer{device(x) - reach, device(y) - reach,
                                      device(x + w) - reach + band - 1,
                                      device(y + h) - reach + band - 1};
    const testsupport::PixelBox hole{outer.left + band, outer.top + band, outer.right - band,
                                     outer.bottom - band};
    int wrong = 0;
    for (int py = 0; py < image.height; ++py) {
      for (int px = 0; px < image.width; ++px) {
        const bool inFrame = outer.contains(px, py) && !hole.contains(px, py);
        if (isPainted(image, px, py) != inFrame) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels painted outside the frame or unpainted in it";
  }
}

struct Outline {
  const char* name;
  std::vector<Vec2f> corners;  // of the shape's edge
  float width;
  std::function<void()> draw;
};

std::vector<Vec2f> rimOf(float x, float y, float radius) {
  std::vector<Vec2f> rim;
  for (const Vec2f unit : platform::unitCircle())
    rim.push_back({x + radius * unit.x, y + radius * unit.y});
  return rim;
}

Outline circleCase(const char* name, float x, float y, float radius, float width) {
  return {name, rimOf(x, y, radius), width, [=] { platform::circleOutline(x, y, radius); }};
}

Outline polygonCase(const char* name, std::vector<Vec2f> corners, float width) {
  return {name, corners, width, [=] { platform::polygonOutline(corners); }};
}

TEST_P(LinePixels, OutlinesStayInTheirBandAlongTheEdgeAndLeaveTheInsideUnpainted) {
  const Outline outlines[] = {
      circleCase("Circle", 200, 200, 100, 1),
      circleCase("WideCircle", 200, 200, 100, 5),
      circleCase("WiderCircle", 420, 240, 150.5f, 8),
      circleCase("SmallCircle", 560, 80, 6, 5),
      polygonCase("Rect", {{320, 40}, {620, 40}, {620, 200}, {320, 200}}, 4),
      polygonCase("AcuteTriangle", {{330, 100}, {620, 140}, {360, 300}}, 1),
      polygonCase("WideAcuteTriangle", {{330, 100}, {620, 140}, {360, 300}}, 7),
      polygonCase("Pentagon", {{300, 250}, {420, 230}, {470, 340}, {380, 440}, {280, 380}}, 6),
  };
  // Snapping to the grid and the half pixel to the right and below move the edge by at most
  // this much, and a pixel's centre lies this far inside it.
  constexpr double SLACK = 1.5;
  for (const Outline& c : outlines) {
    SCOPED_TRACE(c.name);
    const Image image = paint(1, [&] {
      platform::setLineWidth(c.width);
      c.draw();
    });
    std::vector<P> corners;
    for (const Vec2f p : c.corners) corners.push_back({p.x, p.y});
    const Stroke edge{corners, true, platform::fontBlockPixels(c.width) / 2.0};
    const auto inside = [&](P p) {
      bool positive = false;
      bool negative = false;
      for (std::size_t i = 0; i < edge.segments(); ++i) {
        const double side = cross(edge.from(i), edge.to(i), p);
        positive = positive || side > 0;
        negative = negative || side < 0;
      }
      return !(positive && negative);
    };
    int inTheMiddle = 0;
    int outOfTheBand = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (!isPainted(image, x, y)) continue;
        const P centre = centreOf(x, y);
        const double distance = edge.distance(centre);
        if (distance <= edge.half + SLACK) continue;
        if (inside(centre)) {
          ++inTheMiddle;
          continue;
        }
        // Outside, only a miter may reach farther.
        double nearestCorner = 1e300;
        for (const P corner : corners) {
          nearestCorner =
              std::min(nearestCorner, std::hypot(centre.x - corner.x, centre.y - corner.y));
        }
        if (nearestCorner > edge.half * Canvas::MITER_LIMIT + SLACK) ++outOfTheBand;
      }
    }
    // The band closes all the way round: no run of unpainted pixels crosses it.
    int breaks = 0;
    for (std::size_t i = 0; i < edge.segments(); ++i) {
      const P a = edge.from(i);
      const P b = edge.to(i);
      const int steps = static_cast<int>(2 * std::hypot(b.x - a.x, b.y - a.y)) + 1;
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const int px = static_cast<int>(std::floor(a.x + t * (b.x - a.x)));
        const int py = static_cast<int>(std::floor(a.y + t * (b.y - a.y)));
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy) {
          for (int dx = -1; dx <= 1 && !near; ++dx) near = isPainted(image, px + dx, py + dy);
        }
        if (!near) ++breaks;
      }
    }
    EXPECT_EQ(inTheMiddle, 0) << "painted pixels inside the shape, off the band";
    EXPECT_EQ(outOfTheBand, 0) << "painted pixels outside the shape, off the band";
    EXPECT_EQ(breaks, 0) << "places on the edge with no painted pixel near";
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, LinePixels,
                         testing::Values(Renderer{"FixedFunction", Context::Compatibility},
                                         Renderer{"Core32", Context::Core},
                                         Renderer{"Es2", Context::Es2}),
                         testsupport::ByName());

}  // namespace
