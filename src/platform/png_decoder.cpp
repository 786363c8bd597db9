// The PNG decoder, compiled into the library with every other format left out.
#include "png_decoder.h"

#include <climits>
#include <cstdlib>
#include <string>

// Static, so that a program that links its own copy of the decoder sees no clash; no stdio,
// since files are read by image.cpp; PNG alone.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ASSERT(x) ((void)0)
#include <stb_image.h>

namespace platform {

DecodedPng decodePng(std::span<const std::uint8_t> bytes) {
  DecodedPng png;
  if (bytes.empty()) {
    png.error = "it is empty";
    return png;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    png.error = "it is larger than 2 GiB";
    return png;
  }
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &png.width,
                                          &png.height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    png.error = std::string("it is not a PNG image that can be decoded (") +
                (reason != nullptr ? reason : "no reason given") + ")";
    png.width = 0;
    png.height = 0;
    return png;
  }
  const std::size_t size =
      4 * static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
  png.rgba.assign(pixels, pixels + size);
  stbi_image_free(pixels);
  return png;
}

}  // namespace platform
