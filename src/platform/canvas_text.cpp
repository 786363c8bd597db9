// The built-in font on the canvas, at any whole size, and the box it covers.
#include "ballpit/platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ballpit/platform/bitmap_font.h"
#include "ballpit/platform/graphics.h"

namespace platform {
namespace {

// One glyph pixel in logical pixels. The product is formed first, in whole device pixels, so
// that size 1 gives exactly the unit drawBitmapString always had.
float glyphUnit(int size, float contentScale) {
  const int glyphSize = std::clamp(size, 1, TEXT_SIZE_MAX);
  return static_cast<float>(glyphSize * fontBlockPixels(contentScale)) / contentScale;
}

}  // namespace

void Canvas::drawBitmapString(std::string_view text, float x, float y) { drawText(text, x, y, 1); }

void Canvas::drawText(std::string_view text, float x, float y, int size) {
  const Color color = vertexColor();
  // The text is laid out in glyph pixels of `unit` logical pixels from the anchor rounded to
  // the device grid. Halves round down because a pixel whose centre lies on a quad's left or
  // top edge is the quad's: at scale 1 the rounding paints the very pixels it did unrounded.
  const float unit = glyphUnit(size, contentScale_);
  const Vec2f anchor = matrix_.apply({x, y});
  const auto onDeviceGrid = [this](float logical) {
    return std::ceil(logical * contentScale_ - 0.5f) / contentScale_;
  };
  Affine layout = matrix_;
  layout.translation[0] += onDeviceGrid(anchor.x) - anchor.x;
  layout.translation[1] += onDeviceGrid(anchor.y) - anchor.y;

  std::size_t character = 0;  // places from the start of the line
  std::size_t line = 0;       // lines below the first
  for (const char c : text) {
    if (c == '\n') {
      character = 0;
      ++line;
      continue;
    }
    const std::span<const std::uint8_t> glyph = fontGlyph(c);
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      const int glyphRow = static_cast<int>(row);
      const float top = y + unit * static_cast<float>(textPixelRow(line, glyphRow));
      const float bottom = y + unit * static_cast<float>(textPixelRow(line, glyphRow + 1));
      forEachGlyphRun(glyph[row], [&](int column, int length) {
        const float left = x + unit * static_cast<float>(textPixelColumn(character, column));
        const float right =
            x + unit * static_cast<float>(textPixelColumn(character, column + length));
        addQuad(layout, left, top, right, bottom, color);
      });
    }
    ++character;
  }
}

Vec2f Canvas::measureText(std::string_view text, int size) const {
  return textExtent(text, size, contentScale_);
}

Vec2f textExtent(std::string_view text, int size, float contentScale) {
  const float unit = glyphUnit(size, contentScale > 0 ? contentScale : 1);
  std::size_t longest = 0;  // characters
  std::size_t line = 0;     // lines below the first
  std::size_t character = 0;
  for (const char c : text) {
    if (c == '\n') {
      character = 0;
      ++line;
    } else {
      longest = std::max(longest, ++character);
    }
  }
  // As drawText places the cells' far edges, so that the box meets them exactly.
  const double bottom = textPixelRow(line, FONT_GLYPH_ROWS) - textPixelRow(0, 0);
  return {unit * static_cast<float>(textPixelColumn(longest, 0)),
          unit * static_cast<float>(bottom)};
}

}  // namespace platform
