// What the sandbox's window shows, read from its pixels: the instruction line's box and the
// circles, at any content scale (device pixels per logical pixel).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "circle_colours.h"
#include "x_session.h"

namespace testsupport {

// The instruction line: 93 cells of 8 glyph pixels from the left end of its baseline, the
// font's rows from 11 above to 2 below it, each glyph pixel `block` x `block` device pixels.
struct TextPlace {
  int left;
  int baseline;
  int block = 1;
};

// Where the line may paint.
inline PixelBox textBox(const TextPlace& text) {
  return {text.left, text.baseline - 11 * text.block, text.left + 93 * 8 * text.block - 1,
          text.baseline + 3 * text.block - 1};
}
// At scale 1, at (20, height - 20).
inline PixelBox textBox(int height) { return textBox({20, height - 20}); }

// Black everywhere but in the text box, only black and white in it, and the white spread
// over the whole line: it starts in the first character cell and, unless the window cuts the
// line short, ends in the last one.
inline void expectOnlyTheInstructionLine(const Image& image, const TextPlace& text) {
  const PixelBox box = textBox(text);
  const int cell = 8 * text.block;
  EXPECT_EQ(countOutside(image, box, BLACK), 0) << "pixels outside the text box that are not black";
  EXPECT_EQ(countInsideOtherThan(image, box, BLACK, WHITE), 0)
      << "pixels in the text box that are neither black nor white";
  const auto white = boundsOf(image, WHITE);
  ASSERT_TRUE(white.has_value()) << "no white pixel";
  EXPECT_GE(white->left, box.left);
  EXPECT_LE(white->left, box.left + cell - 1);
  const int lastCell = std::min(box.right, image.width - 1) - (cell - 1);
  EXPECT_GE(white->right, lastCell);
  EXPECT_LE(white->right, box.right);
}
inline void expectOnlyTheInstructionLine(const Image& image) {
  expectOnlyTheInstructionLine(image, {20, image.height - 20});
}

inline std::vector<Blob> circleBlobs(const Image& image) { return blobsOf(image, isCircleColour); }

// A whole disc of 20 to 100 logical pixels radius, drawn as a 20-sided polygon that may have
// turned: as wide as it is high to a few pixels, and filling about π/4 of its box. A disc cut
// by the window's edge or by another shape fails.
inline testing::AssertionResult isWholeDisc(const Blob& blob, double scale = 1) {
  const double fill = blob.pixels / (std::numbers::pi * blob.width() * blob.height() / 4);
  if (blob.width() < 39 * scale || blob.width() > 201 * scale ||
      std::abs(blob.width() - blob.height()) > 3 * scale || fill < 0.90 || fill > 1.06) {
    return testing::AssertionFailure()
           << blob.width() << " x " << blob.height() << " pixels at (" << blob.box.left << ", "
           << blob.box.top << "), filled to " << fill << " of a circle";
  }
  return testing::AssertionSuccess();
}

}  // namespace testsupport
