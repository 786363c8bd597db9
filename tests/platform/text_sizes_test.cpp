// Text at whole sizes: the size-1 quads magnified about the anchor at every content scale, on
// the device grid, under a camera, and measured exactly as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

#include "ballpit/platform/bitmap_font.h"
#include "ballpit/platform/camera.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"
#include "draw_support.h"
#include "sample_line.h"

namespace platform {
namespace {

using testsupport::sameVertices;

constexpr float SCALES[] = {1, 1.5f, 2};
// Four lines, the third of them empty; the longest, "box with g_J", has 12 characters. The table
// of measured texts below repeats both counts.
constexpr std::string_view MULTI_LINE = "Pack my\nbox with g_J\n\nW";

// A canvas at one content scale, drawing whole frames.
class ScaledCanvas {
 public:
  // Makes its canvas the current one for the whole process and the destructor clears that again,
  // so two of these must not overlap in time. Copying is ruled out because the registered pointer
  // is to this object's own member.
  explicit ScaledCanvas(float scale) : scale_(scale), canvas_(backend_) {
    setCurrentCanvas(&canvas_);
  }
  ~ScaledCanvas() { setCurrentCanvas(nullptr); }
  ScaledCanvas(const ScaledCanvas&) = delete;
  ScaledCanvas& operator=(const ScaledCanvas&) = delete;

  // Each call draws one complete frame and returns that frame's vertices. The logical size stays
  // 1024 by 768 while the device size follows the scale: 1536 by 1152 at 1.5.
  template <class Draw>
  std::vector<Vertex> record(Draw&& draw) {
    canvas_.beginFrame({static_cast<int>(1024 * scale_), static_cast<int>(768 * scale_), 1024, 768,
                        Color(0, 0, 0), scale_});
    draw();
    canvas_.endFrame();
    return RecordingBackend::allVertices(backend_.frames().back());
  }

 private:
  float scale_;
  RecordingBackend backend_;
  // Built on backend_, so it has to be declared after it.
  Canvas canvas_;
};

// Where drawText puts the left end of the baseline: the device-grid corner nearest, halves
// down.
float onGrid(float logical, float scale) { return std::ceil(logical * scale - 0.5f) / scale; }

bool onDeviceGrid(float logical, float scale) {
  const float device = logical * scale;
  // The tolerance is in device pixels and absorbs the float error of dividing by the scale and
  // multiplying back.
  return std::abs(device - std::round(device)) < 1e-3f;
}

struct Anchor {
  float x, y;
};
// The first lies on the device grid at every scale. The others need snapping, and the last one
// gives ties: 300.5 at scale 1 and -7.25 at scale 2.
constexpr Anchor ANCHORS[] = {{20, 748}, {100.3f, 50.8f}, {-7.25f, 300.5f}};

TEST(TextSizes, AreTheSizeOneQuadsMagnifiedAboutTheAnchorAndOnTheDeviceGrid) {
  for (const float scale : SCALES) {
    ScaledCanvas canvas(scale);
    for (const std::string_view text : {platformtest::SAMPLE_LINE, MULTI_LINE}) {
      for (const Anchor at : ANCHORS) {
        const std::vector<Vertex> one = canvas.record([&] { drawBitmapString(text, at.x, at.y); });
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(sameVertices(canvas.record([&] { drawText(text, at.x, at.y, 1); }), one))
            << "size 1 is drawBitmapString, to the bit";
        // The centre of magnification is the snapped anchor, not the one passed in; using at.x and
        // at.y would put the expected vertices off wherever snapping moved them.
        const Vec2f anchor{onGrid(at.x, scale), onGrid(at.y, scale)};
        for (int size = 2; size <= 4; ++size) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << ", size " << size << " at "
                                          << at.x << ", " << at.y << ": " << text);
          const std::vector<Vertex> sized =
              canvas.record([&] { drawText(text, at.x, at.y, size); });
          // The loop below pairs vertices by index, so the counts must agree before it runs.
          ASSERT_EQ(sized.size(), one.size());
          std::size_t off = 0;
          std::size_t offGrid = 0;
          for (std::size_t i = 0; i < one.size(); ++i) {
            // A vertex 3 to the right of the anchor at size 1 belongs 6 to the right at size 2.
            const float x = anchor.x + static_cast<float>(size) * (one[i].x - anchor.x);
            const float y = anchor.y + static_cast<float>(size) * (one[i].y - anchor.y);
            if (std::abs(sized[i].x - x) > 1e-3f || std::abs(sized[i].y - y) > 1e-3f ||
                sized[i].color != one[i].color) {
              ++off;
            }
            if (!onDeviceGrid(sized[i].x, scale) || !onDeviceGrid(sized[i].y, scale)) ++offGrid;
          }
          EXPECT_EQ(off, 0u) << "vertices not where the magnified size-1 ones are";
          EXPECT_EQ(offGrid, 0u) << "vertices between device pixels";
        }
      }
    }
  }
}

// The box of the glyph pixels the font sets in `text`, in glyph pixels from the left end of
// the first baseline: [left, right) x [top, bottom).
struct GlyphBox {
  // Starts inside out, so the first glyph pixel sets all four sides. A text that sets no pixels
  // leaves it that way.
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
};
GlyphBox setPixels(std::string_view text) {
  GlyphBox box;
  std::size_t character = 0;
  std::size_t line = 0;
  for (const char c : text) {
    // A line break takes no cell: it sends the next character back to the first cell, one line
    // down.
    if (c == '\n') {
      character = 0;
      ++line;
      continue;
    }
    const auto glyph = fontGlyph(c);
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      forEachGlyphRun(glyph[row], [&](int column, int length) {
        const int r = static_cast<int>(row);
        box.left = std::min(box.left, textPixelColumn(character, column));
        // The right and bottom sides are exclusive: a run of 3 pixels from column 2 covers [2, 5),
        // hence column + length here and r + 1 below.
        box.right = std::max(box.right, textPixelColumn(character, column + length));
        box.top = std::min(box.top, textPixelRow(line, r));
        box.bottom = std::max(box.bottom, textPixelRow(line, r + 1));
      });
    }
    ++character;
  }
  return box;
}

struct Measured {
  std::string_view text;
  // Counted by hand, as a check independent of measureText. A trailing line break opens another
  // line, so "W\n" counts two.
  std::size_t longest;  // characters in the longest line
  std::size_t lines;
};

TEST(TextSizes, MeasureExactlyTheCellsTheyAreDrawnIn) {
  const Measured texts[] = {
      {"A", 1, 1},         {"Mg", 2, 1},      {platformtest::SAMPLE_LINE, 93, 1},
      {MULTI_LINE, 12, 4}, {"\tW\x7f", 3, 1},  // unprintables own their cells too
      {"W\n", 1, 2}};
  for (const float scale : SCALES) {
    ScaledCanvas canvas(scale);
    for (int size = 1; size <= 4; ++size) {
      for (const Measured& m : texts) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << scale << ", size " << size << ": " << m.text);
        Vec2f measured;
        const std::vector<Vertex> v = canvas.record([&] {
          // Measured inside the frame, so that it works at the same content scale as the drawing
          // beside it.
          measured = measureText(m.text, size);
          drawText(m.text, 100.3f, 200.6f, size);
        });
        ASSERT_FALSE(v.empty());
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const Vertex& p : v) {
          minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The glyph pixel and the baseline's left end as drawn, from the pixels the font sets.
        const GlyphBox glyphs = setPixels(m.text);
        // The logical size of one glyph pixel, found by dividing the drawn width by the width in
        // glyph pixels. The height must give the same figure, as glyph pixels are square.
        const double unit = (maxX - minX) / (glyphs.right - glyphs.left);
        EXPECT_NEAR(unit, (maxY - minY) / (glyphs.bottom - glyphs.top), 1e-5);
        // The leftmost painted pixel need not be in the cell's first column, so the blank columns
        // before it are taken off to get back to the anchor.
        const double left = minX - unit * glyphs.left;
        const double baseline = minY - unit * glyphs.top;
        EXPECT_NEAR(left, onGrid(100.3f, scale), 1e-3);
        EXPECT_NEAR(baseline, onGrid(200.6f, scale), 1e-3);
        // The cells: 8 glyph pixels a character, 13 a line, from 11 above the first baseline.
        const double cellsRight = left + unit * FONT_ADVANCE_PX * static_cast<double>(m.longest);
        const double cellsTop = baseline - unit * FONT_ASCENT_PX;
        const double cellsBottom =
            cellsTop + unit * FONT_LINE_HEIGHT_PX * static_cast<double>(m.lines);
        // For "W\n" at size 3 and scale 1 the unit is 3, so the cells are 24 wide and 78 tall.
        EXPECT_NEAR(measured.x, cellsRight - left, 1e-3);
        EXPECT_NEAR(measured.y, cellsBottom - cellsTop, 1e-3);
        // Only bounds, because glyphs may leave the outer columns and rows of their cells blank.
        EXPECT_LE(maxX, cellsRight + 1e-3);
        EXPECT_LE(maxY, cellsBottom + 1e-3);
        EXPECT_GE(minY, cellsTop - 1e-3);
      }
    }
    // Nothing drawn, and still a line tall: a label that is sometimes empty keeps its place.
    const float unit = static_cast<float>(fontBlockPixels(scale)) / scale;
    // Recorded only to have a frame at this scale in progress while measuring; the vertices are
    // ignored.
    canvas.record([&] {
      const Vec2f empty = measureText("", 3);
      const Vec2f twoLines = measureText("\n", 1);
      EXPECT_EQ(empty.x, 0);
      EXPECT_FLOAT_EQ(empty.y, 3 * 13 * unit);
      EXPECT_EQ(twoLines.x, 0);
      EXPECT_FLOAT_EQ(twoLines.y, 2 * 13 * unit);
    });
  }
}

TEST(TextSizes, MeasureAtScaleOneWithoutACanvas) {
  // Rules out a current canvas left from elsewhere, whose scale would otherwise enter the first
  // measurement.
  setCurrentCanvas(nullptr);
  EXPECT_EQ(measureText("score 12", 3), (Vec2f{8 * 8 * 3, 13 * 3}));
  // The width comes from the longer line, two characters, giving 32 by 52. The extent is in
  // logical pixels, so scale 2 does not double it.
  EXPECT_EQ(textExtent("ab\nc", 2, 2), (Vec2f{2 * 8 * 2, 2 * 13 * 2}));
  EXPECT_EQ(textExtent("ab", 1, -1), (Vec2f{16, 13})) << "as beginFrame takes such a scale";
}

TEST(TextSizes, OutsideOneToTheLargestAreTakenAsTheNearest) {
  ScaledCanvas canvas(1);
  const auto draw = [&](int size) { return canvas.record([&] { drawText("Ag", 5, 20, size); }); };
  for (const int small : {0, -3}) {
    EXPECT_TRUE(sameVertices(draw(small), draw(1))) << small;
    EXPECT_EQ(textExtent("Ag", small, 1), textExtent("Ag", 1, 1)) << small;
  }
  EXPECT_TRUE(sameVertices(draw(TEXT_SIZE_MAX + 1), draw(TEXT_SIZE_MAX)));
  // Unlimited, this size would make the width 2^34, more than a 32-bit int holds.
  EXPECT_EQ(textExtent("Ag", 1 << 30, 1), (Vec2f{2 * 8 * TEXT_SIZE_MAX, 13 * TEXT_SIZE_MAX}));
}

TEST(TextSizes, FollowTheCameraVertexForVertex) {
  // Maps a point p to 100 + 2p, as the comparison below spells out.
  const Camera2D camera{{0, 0}, {100, 100}, 2, 0};
  for (const float scale : SCALES) {
    ScaledCanvas canvas(scale);
    // An anchor the camera sends to a whole logical pixel, so no rounding moves it.
    const std::vector<Vertex> plain = canvas.record([] { drawText(MULTI_LINE, 10, 20, 3); });
    const std::vector<Vertex> seen = canvas.record([&] {
      camera.begin();
      drawText(MULTI_LINE, 10, 20, 3);
      camera.end();
    });
    ASSERT_EQ(seen.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      ASSERT_NEAR(seen[i].x, 100 + 2 * plain[i].x, 1e-3f) << scale << " vertex " << i;
      ASSERT_NEAR(seen[i].y, 100 + 2 * plain[i].y, 1e-3f) << scale << " vertex " << i;
    }
  }
}

}  // namespace
}  // namespace platform
