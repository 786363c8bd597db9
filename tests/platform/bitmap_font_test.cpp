#include "ballpit/platform/bitmap_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sample_line.h"
#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/testing/recording_backend.h"

namespace {

using platform::Canvas;
using platform::RecordingBackend;
using platform::Vertex;

using Pixel = std::pair<int, int>;  // (column, row)
using Coverage = std::map<Pixel, int>;  // how many triangles paint each pixel

using platformtest::SAMPLE_LINE;

// Which pixels the triangles paint, sampled at pixel centres with a tie rule that gives a
// centre on an edge shared by two triangles to exactly one of them (as a GPU does).
Coverage rasterize(const std::vector<Vertex>& vertices) {
  Coverage painted;
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
    double x[3] = {vertices[i].x, vertices[i + 1].x, vertices[i + 2].x};
    double y[3] = {vertices[i].y, vertices[i + 1].y, vertices[i + 2].y};
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0) continue;
    if (area < 0) std::swap(x[1], x[2]), std::swap(y[1], y[2]);
    const int left = static_cast<int>(std::floor(std::min({x[0], x[1], x[2]})));
    const int right = static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]})));
    const int top = static_cast<int>(std::floor(std::min({y[0], y[1], y[2]})));
    const int bottom = static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]})));
    for (int py = top; py < bottom; ++py) {
      for (int px = left; px < right; ++px) {
        bool inside = true;
        for (int e = 0; e < 3 && inside; ++e) {
          const double dx = x[(e + 1) % 3] - x[e];
          const double dy = y[(e + 1) % 3] - y[e];
          const double side = dx * (py + 0.5 - y[e]) - dy * (px + 0.5 - x[e]);
          inside = side > 0 || (side == 0 && (dy > 0 || (dy == 0 && dx > 0)));
        }
        if (inside) ++painted[{px, py}];
      }
    }
  }
  return painted;
}

// The pixels the font data says `text` covers when drawn at (x, baseline).
std::vector<Pixel> glyphPixels(std::string_view text, int x, int baseline) {
  std::vector<Pixel> pixels;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = platform::fontGlyph(text[i]);
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      for (int column = 0; column < 8; ++column) {
        if ((glyph[row] & (0x80 >> column)) == 0) continue;
        pixels.emplace_back(x + 8 * static_cast<int>(i) + column,
                            baseline - 11 + static_cast<int>(row));
      }
    }
  }
  std::sort(pixels.begin(), pixels.end());
  return pixels;
}

std::vector<Pixel> paintedOnce(const Coverage& coverage) {
  std::vector<Pixel> pixels;
  for (const auto& [pixel, count] : coverage) {
    EXPECT_EQ(count, 1) << "pixel (" << pixel.first << ", " << pixel.second << ") painted twice";
    pixels.push_back(pixel);
  }
  return pixels;
}

class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setCurrentCanvas(&canvas); }
  void TearDown() override { platform::setCurrentCanvas(nullptr); }

  // The vertices of `text` drawn at (x, y) in a frame of its own.
  std::vector<Vertex> draw(std::string_view text, float x, float y) {
    canvas.beginFrame({1024, 768, 1024, 768});
    platform::setColor(255);
    platform::drawBitmapString(text, x, y);
    canvas.endFrame();
    return RecordingBackend::allVertices(rec.frames().back());
  }

  RecordingBackend rec;
  Canvas canvas{rec};
};

TEST(BitmapFont, HasGlyphsForPrintableAsciiOnly) {
  for (int c = -128; c < 128; ++c) {
    const bool printable = c >= 32 && c <= 126;
    EXPECT_EQ(platform::fontGlyph(static_cast<char>(c)).size(), printable ? 13u : 0u) << c;
  }
  // Glyph rows 11 and 12 lie below the baseline: only descenders reach them.
  EXPECT_NE(platform::fontGlyph('g')[12], 0);
  EXPECT_EQ(platform::fontGlyph('A')[12], 0);
  EXPECT_NE(platform::fontGlyph('A')[10], 0) << "'A' stands on the baseline";
}

TEST(BitmapFont, RunsCoverExactlyTheSetBits) {
  for (int bits = 0; bits < 256; ++bits) {
    int covered = 0;
    int runs = 0;
    int previousEnd = -1;
    platform::forEachGlyphRun(static_cast<std::uint8_t>(bits), [&](int first, int length) {
      EXPECT_GT(first, previousEnd) << "runs are separate and in order, bits " << bits;
      for (int c = first; c < first + length; ++c) covered |= 0x80 >> c;
      previousEnd = first + length;
      ++runs;
    });
    EXPECT_EQ(covered, bits);
    const int expectedRuns = std::popcount(static_cast<unsigned>(bits & ~(bits >> 1)));
    EXPECT_EQ(runs, expectedRuns) << "bits " << bits;
  }
}

TEST_F(BitmapFontTest, ALinePaintsExactlyItsGlyphPixels) {
  constexpr int h = 768;
  const std::vector<Vertex> vertices = draw(SAMPLE_LINE, 20, h - 20);
  const std::vector<Pixel> painted = paintedOnce(rasterize(vertices));
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted, glyphPixels(SAMPLE_LINE, 20, h - 20));

  for (const auto& [column, row] : painted) {
    ASSERT_GE(column, 20);
    ASSERT_LE(column, 763);
    ASSERT_GE(row, h - 31);
    ASSERT_LE(row, h - 18);
  }
  // The line reaches both ends of its 93 cells: 'P' starts in the second column of its cell,
  // and the final '9' ends in the seventh of the last one.
  EXPECT_EQ(std::min_element(painted.begin(), painted.end())->first, 21);
  EXPECT_EQ(std::max_element(painted.begin(), painted.end())->first, 762);

  // One quad per run is fewer vertices than one per pixel, for the same pixels.
  std::size_t runs = 0;
  for (const char c : SAMPLE_LINE) {
    for (const std::uint8_t row : platform::fontGlyph(c)) {
      platform::forEachGlyphRun(row, [&](int, int) { ++runs; });
    }
  }
  EXPECT_EQ(vertices.size(), 6u * runs);
  EXPECT_LT(vertices.size(), 6u * painted.size());
}

TEST_F(BitmapFontTest, EachCharacterPaintsItsGlyphAndAdvancesEightPixels) {
  struct Case {
    std::string_view text;
    std::string_view asDrawn;  // what the same cells hold when unprintables are blanks
  };
  const Case cases[] = {
      {" ", " "},
      {"A", "A"},
      {"g", "g"},
      {"AB", "AB"},
      {"A B", "A B"},
      {"A\tB", "A B"},
      {std::string_view("A\0B", 3), "A B"},
      {"A\x7f\x80" "B", "A  B"},
  };
  for (const Case& c : cases) {
    const std::vector<Pixel> painted = paintedOnce(rasterize(draw(c.text, 100, 50)));
    EXPECT_EQ(painted, glyphPixels(c.asDrawn, 100, 50)) << c.asDrawn;
  }
  EXPECT_TRUE(draw(" ", 100, 50).empty()) << "a space paints nothing";
  std::size_t bitsOfA = 0;
  for (const std::uint8_t row : platform::fontGlyph('A')) {
    bitsOfA += static_cast<std::size_t>(std::popcount(row));
  }
  EXPECT_EQ(rasterize(draw("A", 3, 40)).size(), bitsOfA);
}

TEST_F(BitmapFontTest, NewlineStartsALineThirteenPixelsLower) {
  const std::vector<Pixel> painted = paintedOnce(rasterize(draw("AB\nC", 100, 50)));
  std::vector<Pixel> expected = glyphPixels("AB", 100, 50);
  const std::vector<Pixel> second = glyphPixels("C", 100, 63);
  expected.insert(expected.end(), second.begin(), second.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(painted, expected);
}

// The pixels of `text` at scale 1 with the left end of its baseline at (x, baseline), each
// grown to a block of `block` x `block` device pixels with the baseline's end at
// (deviceX, deviceBaseline).
std::vector<Pixel> blockPixels(std::string_view text, int x, int baseline, int block,
                               int deviceX, int deviceBaseline) {
  std::vector<Pixel> pixels;
  for (const auto& [column, row] : glyphPixels(text, x, baseline)) {
    for (int dy = 0; dy < block; ++dy) {
      for (int dx = 0; dx < block; ++dx) {
        pixels.emplace_back(deviceX + block * (column - x) + dx,
                            deviceBaseline + block * (row - baseline) + dy);
      }
    }
  }
  std::sort(pixels.begin(), pixels.end());
  return pixels;
}

// The text on a display of content scale s: logical vertices, which the projection maps to
// device pixels s times as far from the origin.
TEST_F(BitmapFontTest, OnAScaledDisplayEachGlyphPixelIsAWholeBlockOfDevicePixels) {
  struct Case {
    float scale;
    float x, y;  // logical
    int block;
    int deviceX, deviceBaseline;
  };
  const Case cases[] = {
      // Whole scales: the scale-1 text magnified, baseline and cell in place.
      {2, 20, 748, 2, 40, 1496},
      {3, 20, 748, 3, 60, 2244},
      // Fractional ones: the nearest whole block, from the device pixel nearest the anchor.
      {1.5, 20, 748, 2, 30, 1122},
      {1.5, 21, 747, 2, 31, 1120},
      {1.25, 20, 748, 1, 25, 935},
      {1.75, 20.2f, 748, 2, 35, 1309},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << ", " << c.y);
    rec.clear();
    canvas.beginFrame({static_cast<int>(1024 * c.scale), static_cast<int>(768 * c.scale), 1024,
                       768, platform::Color(0, 0, 0, 255), c.scale});
    platform::setColor(255);
    platform::drawBitmapString(SAMPLE_LINE, c.x, c.y);
    canvas.endFrame();
    std::vector<Vertex> device = RecordingBackend::allVertices(rec.frames().back());
    for (Vertex& v : device) {
      v.x *= c.scale;
      v.y *= c.scale;
    }
    const std::vector<Pixel> painted = paintedOnce(rasterize(device));
    EXPECT_EQ(painted, blockPixels(SAMPLE_LINE, 20, 748, c.block, c.deviceX, c.deviceBaseline));
  }
}

TEST(BitmapFont, AGlyphPixelIsAWholeNumberOfDevicePixelsAtAnyScale) {
  struct Case {
    float contentScale;
    int blockPixels;
  };
  constexpr float INF = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0.5f, 1},  // never less than a device pixel
      {1.49f, 1},
      {1.5f, 2},
      {3, 3},
      {std::numeric_limits<float>::quiet_NaN(), 1},
      {-INF, 1},
      {1e30f, 1 << 20},  // more than an int holds, capped before it is rounded
      {INF, 1 << 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::fontBlockPixels(c.contentScale), c.blockPixels) << c.contentScale;
  }
}

TEST_F(BitmapFontTest, TextFollowsTheTransformAndTheColour) {
  canvas.beginFrame({1024, 768, 1024, 768});
  platform::translate(30, 40);
  platform::setColor(0, 255, 9);
  platform::drawBitmapString("Hi", 0, 11);
  canvas.endFrame();
  const std::vector<Vertex> vertices = RecordingBackend::allVertices(rec.frames().back());
  ASSERT_FALSE(vertices.empty());
  for (const Vertex& v : vertices) EXPECT_EQ(v.color, platform::Color(0, 255, 9));
  EXPECT_EQ(paintedOnce(rasterize(vertices)), glyphPixels("Hi", 30, 51));
}

// Where the counters an int would hold (8 pixels a character, 13 a line) run out, and past that
// to the longest string there can be.
TEST(BitmapFont, TextPixelsAreExactPastTheRangeOfAnInt) {
  struct Case {
    std::size_t place;  // characters along the line, or lines down
    int glyphPixel;
    double column;
    double row;
  };
  constexpr std::size_t LONGEST = std::numeric_limits<std::size_t>::max();
  const Case cases[] = {
      {0, 0, 0, -11},
      {1, 7, 15, 9},
      {165'191'049, 8, 1'321'528'400, 2'147'483'634},
      {165'191'051, 0, 1'321'528'408, 2'147'483'652},  // the first row past an int
      {268'435'455, 7, 2'147'483'647, 3'489'660'911},  // the last column an int holds
      {268'435'456, 0, 2'147'483'648, 3'489'660'917},
      {LONGEST, 0, 0x1p67, 13 * 0x1p64},  // within a double's precision of 2^64 places
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << c.place << ", glyph pixel " << c.glyphPixel);
    EXPECT_DOUBLE_EQ(platform::textPixelColumn(c.place, c.glyphPixel), c.column);
    EXPECT_DOUBLE_EQ(platform::textPixelRow(c.place, c.glyphPixel), c.row);
  }
}

// Drawn, not only computed: a line below more line breaks than an int counts rows for lies
// where it belongs, not wrapped round above the first.
TEST_F(BitmapFontTest, ALineBelowMoreRowsThanAnIntHoldsIsDrawnInItsPlace) {
  constexpr std::size_t LINE = 165'191'051;
  std::string text(LINE, '\n');
  text += 'A';
  const std::vector<Vertex> vertices = draw(text, 0, 0);
  ASSERT_FALSE(vertices.empty());
  // Floats this far down are 256 apart.
  const double top = platform::textPixelRow(LINE, 0) - 256;
  const double bottom = platform::textPixelRow(LINE, platform::FONT_GLYPH_ROWS) + 256;
  for (const Vertex& v : vertices) {
    ASSERT_TRUE(v.y >= top && v.y <= bottom) << v.y;
    ASSERT_TRUE(v.x >= 0 && v.x <= platform::FONT_ADVANCE_PX) << v.x;
  }
}

}  // namespace
