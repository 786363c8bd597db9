// The one conversion between window pixels and Box2D metres.
#pragma once

#include <box2d/b2_math.h>

#include "ballpit/platform/geometry.h"

/// Window pixels per Box2D metre. Positions and sizes at the layer's surface are pixels
/// (origin top-left, y down); Box2D works in metres along the same axes.
inline constexpr float PIXELS_PER_METRE = 30.0f;

/// Pixels to metres, in single precision (a division, so 1024 px is 34.133335 m).
constexpr float pixelsToMetres(float pixels) { return pixels / PIXELS_PER_METRE; }

/// Metres to pixels, in single precision.
constexpr float metresToPixels(float metres) { return metres * PIXELS_PER_METRE; }

/// A point in pixels to metres, each coordinate as pixelsToMetres converts it.
inline b2Vec2 pixelsToMetres(platform::Vec2f pixels) {
  return {pixelsToMetres(pixels.x), pixelsToMetres(pixels.y)};
}

/// A point in metres to pixels, each coordinate as metresToPixels converts it.
inline platform::Vec2f metresToPixels(b2Vec2 metres) {
  return {metresToPixels(metres.x), metresToPixels(metres.y)};
}
