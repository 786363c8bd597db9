// PNG bytes to RGBA8 pixels. The decoder's own header stays in png_decoder.cpp, so that
// nothing else, and no public header, depends on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct DecodedPng {
  int width = 0;
  int height = 0;
  /// RGBA8, rows from the top; empty when the bytes could not be decoded.
  std::vector<std::uint8_t> rgba;
  /// Why not, when `rgba` is empty.
  std::string error;
};

/// Any PNG colour type and bit depth; 16 bits a channel are reduced to 8. Safe on any thread.
DecodedPng decodePng(std::span<const std::uint8_t> bytes);

}  // namespace platform
