// A supersampling triangle rasterizer for the icon.
#include "rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Index of a sample or pixel in a row-major grid `columns` wide.
std::size_t at(int row, int column, int columns) {
  // Widened before multiplying, so a large sample grid does not overflow int. Called with a row
  // count and column 0, it gives the size of a whole grid.
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
         static_cast<std::size_t>(column);
}

// Samples per pixel along each axis.
constexpr int GRID = 4;

// Colour already multiplied by alpha, so samples can be blended and summed directly and a
// transparent one adds no colour to the average.
struct Premultiplied {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

// Positive when (x, y) lies on one side of the line from a to b, negative on the other, zero on
// it: for a = (0, 0) and b = (1, 0), the point (0, 1) gives 1.
float edge(platform::Vertex a, platform::Vertex b, float x, float y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

void paintTriangle(platform::Vertex a, platform::Vertex b, platform::Vertex c, int width,
                   int height, std::vector<Premultiplied>& samples) {
  // One winding for the inside test, whichever way the triangle was recorded.
  if (edge(a, b, c.x, c.y) < 0) std::swap(b, c);
  const int columns = width * GRID;
  const int rows = height * GRID;
  const auto first = [](float v) { return static_cast<int>(std::floor(v * GRID)); };
  // The bounds are clamped to the grid, which keeps writes inside samples; a triangle wholly
  // outside gets an empty range and paints nothing.
  const int left = std::max(0, first(std::min({a.x, b.x, c.x})));
  const int right = std::min(columns - 1, first(std::max({a.x, b.x, c.x})));
  const int top = std::max(0, first(std::min({a.y, b.y, c.y})));
  const int bottom = std::min(rows - 1, first(std::max({a.y, b.y, c.y})));
  // The swap above leaves a in place, so this is still the first vertex's colour.
  const float alpha = a.color.a / 255.0f;
  const Premultiplied source{a.color.r / 255.0f * alpha, a.color.g / 255.0f * alpha,
                             a.color.b / 255.0f * alpha, alpha};
  for (int row = top; row <= bottom; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) / GRID;
    for (int column = left; column <= right; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) / GRID;
      // A sample exactly on an edge counts as inside, so triangles that share an edge leave no
      // gap.
      if (edge(a, b, x, y) < 0 || edge(b, c, x, y) < 0 || edge(c, a, x, y) < 0) continue;
      Premultiplied& target = samples[at(row, column, columns)];
      const float keep = 1 - alpha;
      target = {source.r + target.r * keep, source.g + target.g * keep,
                source.b + target.b * keep, source.a + target.a * keep};
    }
  }
}

std::uint8_t toByte(float unit) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255));
}

}  // namespace

std::vector<std::uint8_t> rasterize(std::span<const platform::Vertex> vertices, int width,
                                    int height) {
  std::vector<Premultiplied> samples(at(height * GRID, 0, width * GRID));
  // Later triangles blend over earlier ones, so the order of the vertices matters. Writing the
  // test as i + 2 skips an incomplete last triangle and avoids unsigned wrap-around on an empty
  // span.
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
    paintTriangle(vertices[i], vertices[i + 1], vertices[i + 2], width, height, samples);
  }

  std::vector<std::uint8_t> image(at(height, 0, width) * 4);
  const int columns = width * GRID;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Premultiplied sum;
      for (int sy = 0; sy < GRID; ++sy) {
        for (int sx = 0; sx < GRID; ++sx) {
          const Premultiplied& s =
              samples[at(y * GRID + sy, x * GRID + sx, columns)];
          sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
        }
      }
      const float count = GRID * GRID;
      const float alpha = sum.a / count;
      // Straight alpha: the colour of what covers the pixel, not darkened by its coverage.
      const float unpremultiply = alpha > 0 ? 1 / (alpha * count) : 0;
      std::uint8_t* pixel = &image[at(y, x, width) * 4];
      pixel[0] = toByte(sum.r * unpremultiply);
      pixel[1] = toByte(sum.g * unpremultiply);
      pixel[2] = toByte(sum.b * unpremultiply);
      pixel[3] = toByte(alpha);
    }
  }
  return image;
}
