// The one conversion between window pixels and Box2D metres.
#pragma once

/// Window pixels per Box2D metre. Positions and sizes at the layer's surface are pixels
/// (origin top-left, y down); Box2D works in metres along the same axes.
inline constexpr float PIXELS_PER_METRE = 30.0f;

/// Pixels to metres, in single precision (a division, so 1024 px is 34.133335 m).
constexpr float pixelsToMetres(float pixels) { return pixels / PIXELS_PER_METRE; }

/// Metres to pixels, in single precision.
constexpr float metresToPixels(float metres) { return metres * PIXELS_PER_METRE; }
