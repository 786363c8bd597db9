// Images in a real window on a private X server, read back from the server's pixels: a 2 x 2
// PNG drawn at 200 x 200 shows its four colours in the four quadrants, turned by 90 degrees
// they move round clockwise, a tint multiplies them and transparency blends; a missing or
// broken file says so at Error and draws nothing, and the program goes on and ends as usual;
// a still picture of an image swaps nothing, and a change of its tint alone is shown at once.
#include "sandbox_session.h"  // GoogleTest before Xlib

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "damage_counter.h"
#include "param_names.h"
#include "png_bytes.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Rgb;

constexpr Rgb BACKGROUND{40, 40, 40};
constexpr Rgb RED{255, 0, 0};
constexpr Rgb GREEN{0, 255, 0};
constexpr Rgb BLUE{0, 0, 255};
constexpr Rgb WHITE{255, 255, 255};
// Where the probe draws the image, and the white square it draws after it.
constexpr testsupport::PixelBox DRAWN{100, 100, 299, 299};
constexpr testsupport::PixelBox SQUARE{400, 100, 449, 149};

// A folder of its own for the test's files, removed with it.
class TestFolder {
 public:
  TestFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("ballpit-images-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() { std::filesystem::remove_all(path_); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // `bytes` as the file `name`; its path.
  std::string file(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const std::filesystem::path path = path_ / name;
    EXPECT_TRUE(testsupport::writeFile(path, bytes)) << path;
    return path.string();
  }
  std::string missing() const { return (path_ / "missing.png").string(); }

 private:
  std::filesystem::path path_;
};

// The four quadrants of DRAWN, top-left, top-right, bottom-left, bottom-right.
using Quadrants = std::array<Rgb, 4>;

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string text(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Every pixel of each quadrant is its colour, give or take `tolerance`, and the square is
// white; empty when so, else what differs first and how many differ.
std::string differences(const testsupport::Image& shot, const Quadrants& expected, int tolerance) {
  int wrong = 0;
  std::string first;
  const auto check = [&](int x, int y, Rgb want) {
    const Rgb got = shot.at(x, y);
    if (near(got, want, tolerance)) return;
    if (wrong++ == 0) {
      first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " + text(got) +
              " instead of " + text(want);
    }
  };
  for (int y = DRAWN.top; y <= DRAWN.bottom; ++y) {
    for (int x = DRAWN.left; x <= DRAWN.right; ++x) {
      const int quadrant = (y >= 200 ? 2 : 0) + (x >= 200 ? 1 : 0);
      check(x, y, expected[static_cast<std::size_t>(quadrant)]);
    }
  }
  for (int y = SQUARE.top; y <= SQUARE.bottom; ++y) {
    for (int x = SQUARE.left; x <= SQUARE.right; ++x) check(x, y, WHITE);
  }
  // Nothing past the image: the rows and columns around it are the background.
  for (int i = DRAWN.left - 1; i <= DRAWN.right + 1; ++i) {
    for (const int edge : {DRAWN.top - 1, DRAWN.bottom + 1}) {
      check(i, edge, BACKGROUND);
      check(edge, i, BACKGROUND);
    }
  }
  return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ, first " + first;
}

struct Picture {
  const char* name;
  const char* scene;
  std::array<std::uint8_t, 16> pixels;
  Quadrants shown;
  // The renderers multiply and blend in their own arithmetic.
  int tolerance;
};

std::ostream& operator<<(std::ostream& out, const Picture& p) { return out << p.name; }

constexpr std::array<std::uint8_t, 16> SEE_THROUGH{255, 0, 0,   0,   0,   255, 0,   128,  //
                                                   0,   0, 255, 255, 255, 255, 255, 64};

const Picture PICTURES[] = {
    {"FourColoursInTheFourQuadrants",
     "plain",
     testsupport::QUADRANT_PIXELS,
     {RED, GREEN, BLUE, WHITE},
     0},
    {"TurnedByNinetyDegreesTheyMoveRoundClockwise",
     "turned",
     testsupport::QUADRANT_PIXELS,
     {BLUE, RED, WHITE, GREEN},
     0},
    {"ATintMultipliesEveryPixel",
     "tinted",
     testsupport::QUADRANT_PIXELS,
     {RED, {0, 128, 0}, {0, 0, 0}, {255, 128, 0}},
     1},
    // Alpha 0 shows the background; 128 and 64 mix it with the pixel.
    {"TransparencyBlendsWithWhatIsBehind",
     "plain",
     SEE_THROUGH,
     {BACKGROUND, {20, 148, 20}, BLUE, {94, 94, 94}},
     2},
};

class ImageWindow : public testing::TestWithParam<Picture> {};

TEST_P(ImageWindow, ShowsThePicture) {
  const Picture& picture = GetParam();
  const TestFolder folder;
  const std::string path = folder.file("picture.png", testsupport::pngBytes(2, 2, picture.pixels));
  testsupport::SandboxSession session(
      BALLPIT_IMAGE_PROBE,
      {"BALLPIT_IMAGE_PATH=" + path, "BALLPIT_IMAGE_SCENE=" + std::string(picture.scene)});
  ASSERT_TRUE(session.startFocused());
  std::string seen = "no capture";
  const auto shown = testsupport::waitForImage(
      session.display(), session.window(), [&](const testsupport::Image& shot) {
        seen = differences(shot, picture.shown, picture.tolerance);
        return seen.empty();
      });
  EXPECT_TRUE(shown.has_value()) << seen;
  session.expectEscapeEndsItSilently();
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageWindow, testing::ValuesIn(PICTURES), testsupport::ByName());

struct BadFile {
  const char* name;
  bool missing;
  std::vector<std::uint8_t> bytes;
  const char* reason;  // how the reason starts
};

std::ostream& operator<<(std::ostream& out, const BadFile& f) { return out << f.name; }

class ImageWindowBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(ImageWindowBadFile, SaysWhyAtErrorAndDrawsNothingWhileTheProgramGoesOn) {
  const BadFile& bad = GetParam();
  const TestFolder folder;
  const std::string path = bad.missing ? folder.missing() : folder.file("bad.png", bad.bytes);
  testsupport::SandboxSession session(BALLPIT_IMAGE_PROBE,
                                      {"BALLPIT_IMAGE_PATH=" + path, "BALLPIT_IMAGE_SCENE=plain"});
  ASSERT_TRUE(session.startFocused());
  const Quadrants nothing{BACKGROUND, BACKGROUND, BACKGROUND, BACKGROUND};
  std::string seen = "no capture";
  const auto shown = testsupport::waitForImage(session.display(), session.window(),
                                               [&](const testsupport::Image& shot) {
                                                 seen = differences(shot, nothing, 0);
                                                 return seen.empty();
                                               });
  EXPECT_TRUE(shown.has_value()) << seen;

  session.focus();
  EXPECT_EQ(session.x().xdotool({"key", "Escape"}), "exit status 0");
  EXPECT_EQ(session.app().waitForExit(testsupport::DEFAULT_TIMEOUT), "exit status 0");
  EXPECT_EQ(session.app().standardOutput(), "");
  const std::string said = session.app().standardError();
  const std::string line = "ballpit: ERROR: Image :: load : - " + path + ": " + bad.reason;
  EXPECT_TRUE(said.starts_with(line)) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageWindowBadFile,
    testing::Values(BadFile{"Missing", true, {}, "cannot open it (No such file or directory) -"},
                    BadFile{"Broken", false, testsupport::truncatedPng(),
                            "it is not a PNG image that can be decoded ("},
                    BadFile{"NotAPng",
                            false,
                            {'G', 'I', 'F', '8', '9', 'a'},
                            "it is not a PNG image that can be decoded (unknown image type) -"}),
    testsupport::ByName());

// How the frame gate treats a picture of images: nothing swapped while it is still, the very
// next frame once its tint changes.
TEST(ImageWindowStill, SwapsNothingUntilTheTintAloneChanges) {
  const TestFolder folder;
  const std::string path =
      folder.file("picture.png", testsupport::pngBytes(2, 2, testsupport::QUADRANT_PIXELS));
  testsupport::SandboxSession session(BALLPIT_IMAGE_PROBE,
                                      {"BALLPIT_IMAGE_PATH=" + path, "BALLPIT_IMAGE_SCENE=plain"});
  ASSERT_TRUE(session.startFocused());
  testsupport::DamageCounter counter(session.x().name(), session.window());
  ASSERT_TRUE(counter.ready()) << counter.error();
  // Past the frames that the window's mapping may have asked for.
  std::this_thread::sleep_for(500ms);
  counter.restart();
  EXPECT_FALSE(counter.waitForCount(1, 3s)) << "a swap while the picture stood still";

  ASSERT_EQ(session.x().xdotool({"key", "t"}), "exit status 0");
  EXPECT_TRUE(counter.waitForCount(1, 500ms)) << "no swap once the tint changed";
  const Quadrants halved{Rgb{127, 0, 0}, Rgb{0, 127, 0}, Rgb{0, 0, 127}, Rgb{127, 127, 127}};
  std::string seen = "no capture";
  const auto shown = testsupport::waitForImage(
      session.display(), session.window(),
      [&](const testsupport::Image& shot) {
        seen = differences(shot, halved, 1);
        return seen.empty();
      },
      2s);
  EXPECT_TRUE(shown.has_value()) << seen;
  session.expectEscapeEndsItSilently();
}

}  // namespace
