// The running window offers the window system the same icon that is installed under hicolor.
#include <gtest/gtest.h>
#include <png.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox_session.h"

namespace {

using namespace testsupport;

// Each image as the window manager reads it: 0xAARRGGBB pixels, rows from the top.
using IconImages = std::map<int, std::vector<std::uint32_t>>;

// _NET_WM_ICON: for each image its width, its height, then its pixels, one per item.
std::optional<IconImages> windowIcon(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, LONG_MAX, False, XA_CARDINAL, &type, &format,
                         &items, &remaining, &data) != Success || data == nullptr) {
    return std::nullopt;
  }
  // Xlib hands 32-bit items over as longs.
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  IconImages images;
  for (unsigned long i = 0; i + 2 <= items;) {
    const unsigned long width = values[i];
    const unsigned long height = values[i + 1];
    i += 2;
    if (width != height || i + width * height > items) break;
    std::vector<std::uint32_t>& pixels = images[static_cast<int>(width)];
    for (unsigned long p = 0; p < width * height; ++p) {
      pixels.push_back(static_cast<std::uint32_t>(values[i + p]));
    }
    i += width * height;
  }
  XFree(data);
  return images;
}

std::optional<std::vector<std::uint32_t>> installedIcon(int size) {
  const std::string path = std::string(BALLPIT_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/ballpit.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0 ||
      static_cast<int>(image.width) != size || static_cast<int>(image.height) != size) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> argb;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    argb.push_back(std::uint32_t{rgba[i + 3]} << 24 | std::uint32_t{rgba[i]} << 16 |
                   std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  return argb;
}

TEST(SandboxWindowIcon, IsTheInstalledIconAtSixteenThirtyTwoAndFortyEightPixels) {
  SandboxSession session(BALLPIT_EXECUTABLE);
  ASSERT_TRUE(session.start());
  // The window shows before the icon is set; a frame comes only after it, on the same
  // connection, so by then the X server holds the icon.
  ASSERT_TRUE(session.waitForFirstFrame());
  const auto icon = windowIcon(session.display(), session.window());
  ASSERT_TRUE(icon.has_value()) << "the window has no _NET_WM_ICON";
  std::vector<int> sizes;
  for (const auto& [size, pixels] : *icon) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
  for (const auto& [size, pixels] : *icon) {
    const auto installed = installedIcon(size);
    ASSERT_TRUE(installed.has_value()) << "no installable " << size << " px icon";
    EXPECT_EQ(pixels, *installed) << "the " << size << " px images differ";
  }
}

}  // namespace
