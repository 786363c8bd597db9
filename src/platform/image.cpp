// Images: loading and decoding, the pixels their copies share, and the calls that draw them.
// Apart from canvas_images.cpp, so that a program that loads no image links no decoder.
#include "ballpit/platform/image.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/log.h"
#include "image_data.h"
#include "png_decoder.h"

namespace platform {
namespace {

// Turns a PNG file, PNG bytes or raw RGBA8 pixels into an Image. Each of the three makers checks
// its input first, and on failure logs the reason and returns an empty Image. Otherwise makeData
// builds the one ImageData that copies of the Image share. It adds two rows below the picture, and
// the texture places and Image::pixels depend on that layout, so they must change together.
void logFailure(std::string_view operation, std::string_view name, std::string_view reason) {
  std::string message = "Image :: ";
  message.append(operation).append(" : - ").append(name).append(": ").append(reason).append(" -");
  log(LogLevel::Error, message);
}

// `rgba` holds the image's rows, which gain the texture's two below them.
std::shared_ptr<ImageData> makeData(int width, int height, std::vector<std::uint8_t> rgba,
                                    std::string_view name) {
  auto data = std::make_shared<ImageData>();
  data->id = nextTextureId();
  data->width = width;
  data->height = height;
  data->name = name;
  // Visits the alpha bytes, at 3, 7, 11 and so on; the first one below 255 settles it.
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) {
      data->opaque = false;
      break;
    }
  }
  const std::size_t row = 4 * static_cast<std::size_t>(width);
  // The size before growing marks where the added rows start. `rgba` must hold at least one full
  // row, or `size - row` below would wrap.
  const std::size_t size = rgba.size();
  rgba.resize(size + 2 * row, 255);
  // For a 2 x 3 image a row is 8 bytes and the size 24, grown to 40: bytes 16 to 23 are copied to
  // 24 to 31, and 32 to 39 stay 255, the white row. The iterators are taken after the resize,
  // which may move the storage.
  std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(size - row), row,
              rgba.begin() + static_cast<std::ptrdiff_t>(size));
  data->rgba = std::move(rgba);
  return data;
}

// The whole file, or the reason it cannot be read.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot open it (") + std::strerror(errno) + ")";
    return false;
  }
  std::uint8_t chunk[1 << 16];
  bool failed = false;
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A short read means the end or an error, and ferror tells which. A file that fills the last
    // chunk exactly takes one more read, which gets 0 bytes.
    if (got < sizeof chunk) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  // Saved first, because fclose may change errno.
  const int readErrno = errno;
  std::fclose(file);
  if (failed) error = std::string("cannot read it (") + std::strerror(readErrno) + ")";
  return !failed;
}

}  // namespace

// A height of 6 makes a texture of 8 rows, so the image ends at 6 / 8 = 0.75.
float ImageData::bottomPlace() const {
  return static_cast<float>(height) / static_cast<float>(textureHeight());
}

float ImageData::whiteU() const { return 0.5f / static_cast<float>(width); }

// The white row has index height + 1, so its centre lies at height + 1.5: for a height of 6, 7.5 /
// 8 = 0.9375.
float ImageData::whiteV() const {
  return (static_cast<float>(height) + 1.5f) / static_cast<float>(textureHeight());
}

TextureId nextTextureId() {
  static std::atomic<TextureId> last{0};
  // fetch_add returns the old value, hence the + 1: the first id is 1, and 0 stays free to mean no
  // texture. Relaxed order is enough, as the ids need only differ and guard no other data.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Image::Image() = default;
Image::~Image() = default;
Image::Image(const Image& other) = default;
Image& Image::operator=(const Image& other) = default;
Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;
Image::Image(std::shared_ptr<ImageData> data) : data_(std::move(data)) {}

Image Image::load(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!readFile(path, bytes, error)) {
    logFailure("load", path, error);
    return {};
  }
  DecodedPng png = decodePng(bytes);
  // Empty pixels are the sign of a failed decode; the reason is then in `error`.
  if (png.rgba.empty()) {
    logFailure("load", path, png.error);
    return {};
  }
  return Image(makeData(png.width, png.height, std::move(png.rgba), path));
}

Image Image::fromPngBytes(std::span<const std::uint8_t> bytes, std::string_view name) {
  DecodedPng png = decodePng(bytes);
  if (png.rgba.empty()) {
    logFailure("fromPngBytes", name, png.error);
    return {};
  }
  return Image(makeData(png.width, png.height, std::move(png.rgba), name));
}

Image Image::fromPixels(int width, int height, std::span<const std::uint8_t> rgba) {
  // Both below 2^31: the product cannot wrap.
  const bool sized =
      width > 0 && height > 0 &&
      4 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) == rgba.size();
  if (!sized) {
    logFailure(
        "fromPixels", std::to_string(width) + " x " + std::to_string(height) + " pixels",
        "needs sizes above 0 and 4 bytes a pixel, not " + std::to_string(rgba.size()) + " bytes");
    return {};
  }
  // The braces copy the caller's pixels into a new vector, so the caller's buffer need not outlive
  // the call.
  return Image(makeData(width, height, {rgba.begin(), rgba.end()},
                        std::to_string(width) + " x " + std::to_string(height) + " pixels"));
}

int Image::width() const { return data_ ? data_->width : 0; }

int Image::height() const { return data_ ? data_->height : 0; }

bool Image::empty() const { return data_ == nullptr; }

bool Image::opaque() const { return data_ ? data_->opaque : true; }

// Leaves out the two added rows. The span points into the shared data, so it is valid only while
// some copy of the image keeps that data alive.
std::span<const std::uint8_t> Image::pixels() const {
  if (!data_) return {};
  return {data_->rgba.data(),
          4 * static_cast<std::size_t>(data_->width) * static_cast<std::size_t>(data_->height)};
}

void drawImage(const Image& image, float x, float y, float w, float h) {
  if (Canvas* canvas = currentCanvas()) canvas->drawImage(image, x, y, w, h);
}

// One unit for each pixel of the image, before the canvas's transform.
void drawImage(const Image& image, float x, float y) {
  drawImage(image, x, y, static_cast<float>(image.width()), static_cast<float>(image.height()));
}

}  // namespace platform
