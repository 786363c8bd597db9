// The built-in bitmap font: X11's public-domain misc-fixed 8 x 13, printable ASCII only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

inline constexpr int FONT_ADVANCE_PX = 8;   ///< every character, drawn or not
inline constexpr int FONT_GLYPH_ROWS = 13;
inline constexpr int FONT_ASCENT_PX = 11;   ///< glyph row 0 is this many rows above the baseline
inline constexpr int FONT_LINE_HEIGHT_PX = 13;
inline constexpr char FONT_FIRST_CHAR = 32;
inline constexpr char FONT_LAST_CHAR = 126;

/// The glyph of `c`, FONT_GLYPH_ROWS bytes from the top row down; bit 7 of a byte is the
/// leftmost of the 8 columns. Empty for characters outside FONT_FIRST_CHAR..FONT_LAST_CHAR.
/// The data is static: the span stays valid for the whole program.
std::span<const std::uint8_t> fontGlyph(char c);

/// Where a text's glyph pixels lie, in glyph pixels from the left end of its first baseline:
/// column `glyphColumn` of the glyph `character` places from the start of its line, and row
/// `glyphRow` of a glyph `line` lines below the first. Places count in std::size_t, which
/// holds the length of any string, and pixels in double, which holds every one of them
/// without overflow (exactly while they are below 2^53).
constexpr double textPixelColumn(std::size_t character, int glyphColumn) {
  return static_cast<double>(character) * FONT_ADVANCE_PX + glyphColumn;
}
constexpr double textPixelRow(std::size_t line, int glyphRow) {
  return static_cast<double>(line) * FONT_LINE_HEIGHT_PX - FONT_ASCENT_PX + glyphRow;
}

/// Calls `run(firstColumn, length)` for each horizontal run of set bits in one glyph row,
/// left to right; columns count from 0 at the left.
template <typename RunFn>
void forEachGlyphRun(std::uint8_t rowBits, RunFn&& run) {
  int column = 0;
  while (column < 8) {
    if ((rowBits & (0x80u >> column)) == 0) {
      ++column;
      continue;
    }
    const int first = column;
    while (column < 8 && (rowBits & (0x80u >> column)) != 0) ++column;
    run(first, column - first);
  }
}

}  // namespace platform
