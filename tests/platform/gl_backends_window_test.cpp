// The two OpenGL renderers in real windows on a private X server: the shader renderer, in a
// 3.2 core-profile context with GLSL 1.50 and in an OpenGL ES 2.0 one with GLSL ES 1.00 (as a
// browser's WebGL 1 has it), paints exactly the pixels the fixed-function renderer paints,
// frame for frame, blended or not, images among shapes or not, at any content scale; and a
// program that cannot be built says why on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ballpit/platform/canvas.h"
#include "ballpit/platform/graphics.h"
#include "ballpit/platform/image.h"
#include "ballpit/testing/recording_backend.h"
#include "gl_contexts.h"
#include "param_names.h"
#include "platform/gl_backend.h"
#include "platform/glfw.h"
#include "platform/leak_check.h"
#include "platform/shader_backend.h"
#include "x_session.h"

namespace {

using platform::Blend;
using platform::GlslVersion;
using platform::RecordingBackend;
using testsupport::Context;
using testsupport::drawAndRead;
using testsupport::hintsFor;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// The windowing library on a private X server, for one test.
class GlWindows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ready()) << x.error();
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
  }
  void TearDown() override {
    for (GLFWwindow* window : windows) glfwDestroyWindow(window);
    // Ending the library unloads the driver, whose memory would then look lost.
    platform::keepLoadedLibrariesUntilExit();
    glfwTerminate();
  }

  // A shown window with the context, current.
  GLFWwindow* open(Context context) {
    hintsFor(context);
    GLFWwindow* window = glfwCreateWindow(WIDTH, HEIGHT, "", nullptr, nullptr);
    if (window == nullptr) return nullptr;
    windows.push_back(window);
    glfwMakeContextCurrent(window);
    return window;
  }

  testsupport::XServer x;
  std::vector<GLFWwindow*> windows;
};

// What the canvas handed over: the frame, and the textures of its images.
struct Recorded {
  RecordingBackend::Frame frame;
  std::vector<RecordingBackend::Texture> textures;
};

// Numbers from 0 up to n, the same sequence every run.
struct Sequence {
  std::uint32_t state = 12345;
  float next(float n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * n;
  }
};

// What a frame draws, in logical pixels of a view of width x height.
struct Scene {
  const char* name;
  float contentScale;
  platform::Color background;
  std::function<void(float width, float height)> draw;
};

std::ostream& operator<<(std::ostream& out, const Scene& scene) { return out << scene.name; }

// Discs of the sandbox's sizes and colours, some turned, some across an edge, and the
// instruction line; all opaque, as the sandbox draws.
void opaqueDiscs(float width, float height) {
  Sequence random;
  for (int i = 0; i < 300; ++i) {
    platform::setColor(0, 255, static_cast<int>(random.next(256)));
    platform::pushMatrix();
    platform::translate(random.next(width), random.next(height));
    platform::rotate(random.next(360));
    platform::circle(0, 0, 20 + random.next(80));
    platform::popMatrix();
  }
  platform::setColor(255);
  platform::drawBitmapString("Click to drop circles - arrows turn gravity", 10, height - 20);
}

// Translucent shapes over each other and over opaque ones, blended by their alpha.
void translucentShapes(float width, float height) {
  Sequence random;
  platform::setColor(200, 40, 40);
  platform::rect(width / 4, height / 4, width / 2, height / 2);
  platform::enableAlphaBlending();
  for (int i = 0; i < 60; ++i) {
    platform::setColor(static_cast<int>(random.next(256)), static_cast<int>(random.next(256)),
                       static_cast<int>(random.next(256)), 1 + static_cast<int>(random.next(254)));
    platform::circle(random.next(width), random.next(height), 10 + random.next(90));
    platform::triangle({random.next(width), random.next(height)},
                       {random.next(width), random.next(height)},
                       {random.next(width), random.next(height)});
  }
  platform::setColor(255, 255, 255, 100);
  platform::line({0, 0}, {width, height});
  const platform::Vec2f corners[] = {{20, 20}, {width - 20, 30}, {width / 2, height - 20}};
  platform::polyline(corners, true);
  platform::disableAlphaBlending();
}

// Images of every kind of pixel, stretched, shrunk, turned, tinted and translucent, between
// shapes, and shapes in the run of an image.
void imagesAmongShapes(float width, float height) {
  Sequence random;
  std::vector<std::uint8_t> pixels(4 * 13 * 7);
  for (auto& value : pixels) value = static_cast<std::uint8_t>(random.next(256));
  const platform::Image noise = platform::Image::fromPixels(13, 7, pixels);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  const platform::Image solid = platform::Image::fromPixels(13, 7, pixels);
  platform::enableAlphaBlending();
  for (int i = 0; i < 40; ++i) {
    platform::setColor(static_cast<int>(random.next(256)), static_cast<int>(random.next(256)),
                       static_cast<int>(random.next(256)),
                       i % 3 == 0 ? 255 : static_cast<int>(random.next(256)));
    platform::pushMatrix();
    platform::translate(random.next(width), random.next(height));
    platform::rotate(random.next(360));
    const float w = 4 + random.next(300);
    const float h = 4 + random.next(200);
    platform::drawImage(i % 2 == 0 ? solid : noise, -w / 2, -h / 2, w, h);
    if (i % 4 == 0) {
      platform::setColor(200, 200, 40);
      platform::circle(0, 0, 10 + random.next(40));
    }
    platform::popMatrix();
  }
  // Shapes between draws of one image, which join its run on its white texel.
  for (int i = 0; i < 6; ++i) {
    const float x = 20 + 60 * static_cast<float>(i);
    platform::setColor(255);
    platform::drawImage(solid, x, 20, 50, 50);
    platform::setColor(40, 200, 255, i % 2 == 0 ? 100 : 255);
    platform::rect(x, 20, 25, 50);
  }
  platform::disableAlphaBlending();
}

const Scene SCENES[] = {
    {"OpaqueDiscs", 1, {0, 0, 0, 255}, opaqueDiscs},
    {"Translucent", 1, {20, 60, 90, 255}, translucentShapes},
    {"Images", 1, {20, 60, 90, 255}, imagesAmongShapes},
    {"OpaqueDiscsAtScale2", 2, {0, 0, 0, 255}, opaqueDiscs},
    {"TranslucentAtScale1_5", 1.5f, {0, 0, 0, 255}, translucentShapes},
};

// The scene's frame as the canvas hands it to a renderer.
Recorded record(const Scene& scene) {
  RecordingBackend recording;
  platform::Canvas canvas(recording);
  const float width = WIDTH / scene.contentScale;
  const float height = HEIGHT / scene.contentScale;
  platform::setCurrentCanvas(&canvas);
  canvas.beginFrame({WIDTH, HEIGHT, width, height, scene.background, scene.contentScale});
  scene.draw(width, height);
  canvas.endFrame();
  platform::setCurrentCanvas(nullptr);
  return {recording.frames().back(), recording.createdTextures()};
}

struct ShaderContext {
  const char* name;
  Context context;
  GlslVersion glsl;
};

std::ostream& operator<<(std::ostream& out, const ShaderContext& c) { return out << c.name; }

class ShaderPixels : public GlWindows,
                     public testing::WithParamInterface<std::tuple<ShaderContext, Scene>> {};

TEST_P(ShaderPixels, AreTheFixedFunctionRenderersToTheLastBit) {
  const auto& [shaders, scene] = GetParam();
  const Recorded frame = record(scene);
  ASSERT_FALSE(frame.frame.drawCalls.empty());
  const bool blends =
      std::ranges::find(frame.frame.blends, Blend::SourceAlpha) != frame.frame.blends.end();
  ASSERT_EQ(blends, std::string(scene.name).starts_with("Translucent"));
  ASSERT_EQ(frame.frame.texturedCalls.empty(), scene.name != std::string("Images"));

  ASSERT_NE(open(Context::Compatibility), nullptr);
  std::vector<std::uint8_t> expected;
  {
    platform::GlBackend fixed;
    expected = drawAndRead(fixed, frame.frame, frame.textures, WIDTH, HEIGHT);
    ASSERT_EQ(platform::takeGlErrors(), "");
  }
  ASSERT_NE(open(shaders.context), nullptr) << shaders.name;
  std::vector<std::uint8_t> drawn;
  {
    platform::ShaderBackend backend(shaders.glsl);
    ASSERT_TRUE(backend.ready()) << backend.error();
    EXPECT_EQ(backend.error(), "");
    drawn = drawAndRead(backend, frame.frame, frame.textures, WIDTH, HEIGHT);
    ASSERT_EQ(platform::takeGlErrors(), "");
  }

  std::size_t differing = 0;
  std::size_t first = drawn.size();
  for (std::size_t i = 0; i < drawn.size(); i += 4) {
    if (std::equal(&drawn[i], &drawn[i + 4], &expected[i])) continue;
    if (differing++ == 0) first = i / 4;
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % WIDTH << ", " << HEIGHT - 1 - first / WIDTH
                           << ") from the top-left";
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, ShaderPixels,
    testing::Combine(testing::Values(ShaderContext{"Core32", Context::Core, GlslVersion::Core150},
                                     ShaderContext{"Es2", Context::Es2, GlslVersion::Es100}),
                     testing::ValuesIn(SCENES)),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

struct BrokenProgram {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* said;  // how the error starts
};

std::ostream& operator<<(std::ostream& out, const BrokenProgram& p) { return out << p.name; }

constexpr const char* GOOD_VERTEX =
    "#version 150\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
constexpr const char* GOOD_FRAGMENT =
    "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class BrokenPrograms : public GlWindows, public testing::WithParamInterface<BrokenProgram> {};

TEST_P(BrokenPrograms, SayWhichStageFailedAndTheDriversReasonsOnOneLine) {
  ASSERT_NE(open(Context::Core), nullptr);
  const char* const attributes[] = {"position"};
  const platform::GlProgram program(
      {GetParam().vertex, GetParam().fragment, attributes, "colour"});
  EXPECT_EQ(program.id(), 0u);
  const std::string& error = program.error();
  EXPECT_TRUE(error.starts_with(GetParam().said)) << error;
  // Past the stage, the driver's own words.
  EXPECT_GT(error.size(), std::string(GetParam().said).size() + 10) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(platform::takeGlErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BrokenPrograms,
    testing::Values(
        BrokenProgram{"Vertex", "#version 150\nvoid main() { gl_Position = undeclared; }\n",
                      GOOD_FRAGMENT, "the vertex shader does not compile: "},
        // Two wrong statements: the driver reports each on a line of its own.
        BrokenProgram{"Fragment", GOOD_VERTEX,
                      "#version 150\nout vec4 colour;\n"
                      "void main() { colour = first; colour += second; }\n",
                      "the fragment shader does not compile: "},
        // Each stage compiles alone, but a program needs a main for each.
        BrokenProgram{"Link", "#version 150\nvoid notMain() {}\n", GOOD_FRAGMENT,
                      "the program does not link: "}),
    testsupport::ByName());

}  // namespace
