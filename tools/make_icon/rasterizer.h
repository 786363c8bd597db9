// Paints recorded triangles into an image on the CPU, as the OpenGL renderer would blend
// them, but smoothed: every pixel averages a grid of samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ballpit/platform/render_backend.h"

/// A width x height RGBA8 image of the vertices (window pixels, three per triangle, each
/// triangle in its first vertex's colour, blended by source alpha over a transparent
/// start). Alpha is straight, not premultiplied; rows run from the top.
std::vector<std::uint8_t> rasterize(std::span<const platform::Vertex> vertices, int width,
                                    int height);
