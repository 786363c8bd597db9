// Which renderer the window draws with, in real windows on a private X server: the shader
// one by default, the fixed-function one where the driver gives no 3.2 core profile or where
// BALLPIT_RENDERER=fixed asks for it, each saying so at Notice and each painting the very
// pixels the other paints; and when neither can draw, one fatal error with every reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "sandbox_picture.h"
#include "x_session.h"

namespace {

using namespace testsupport;

// The server's environment without any choice of renderer or driver version of the test's
// own, then `extra` ("NAME=value").
std::vector<std::string> environmentWith(const XServer& x, const std::vector<std::string>& extra) {
  std::vector<std::string> env = x.environment();
  std::erase_if(env, [](const std::string& entry) {
    return entry.starts_with("BALLPIT_RENDERER=") || entry.starts_with("MESA_GL");
  });
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A program run until its first frame with white in it, then closed by the window system.
struct Drawn {
  std::optional<Image> frame;
  std::string ending;
  std::string output;
  std::string errors;
};

Drawn drawFirstFrame(const XServer& x, const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra) {
  Process program(argv, environmentWith(x, extra));
  Drawn drawn;
  if (const auto window = waitForWindow(x.display(), "ballpit", program.pid())) {
    drawn.frame = waitForImage(x.display(), *window, [](const Image& shot) {
      return boundsOf(shot, WHITE).has_value();
    });
    sendDeleteWindow(x.display(), *window);
  }
  drawn.ending = program.waitForExit(DEFAULT_TIMEOUT);
  drawn.output = program.standardOutput();
  drawn.errors = program.standardError();
  return drawn;
}

// The lines the platform's log printed on standard output.
std::vector<std::string> logLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("ballpit: ")) lines.push_back(line);
  }
  return lines;
}

bool samePixels(const std::optional<Image>& a, const std::optional<Image>& b) {
  return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

struct Choice {
  const char* name;
  std::vector<std::string> environment;
  // Each is in the one Notice line.
  std::vector<std::string> notice;
  std::string errors;
};

std::ostream& operator<<(std::ostream& out, const Choice& c) { return out << c.name; }

class RendererChoice : public testing::TestWithParam<Choice> {};

TEST_P(RendererChoice, TheNoticeNamesTheRendererAndItDrawsTheFixedFunctionPixels) {
  XServer x;
  ASSERT_TRUE(x.ready()) << x.error();
  const Drawn reference =
      drawFirstFrame(x, {BALLPIT_PROBE_EXECUTABLE}, {"BALLPIT_RENDERER=fixed"});
  ASSERT_TRUE(reference.frame.has_value()) << reference.ending << reference.errors;

  const Drawn drawn =
      drawFirstFrame(x, {BALLPIT_PROBE_EXECUTABLE, "--notices"}, GetParam().environment);
  EXPECT_EQ(drawn.ending, "exit status 0");
  EXPECT_EQ(drawn.errors, GetParam().errors);
  const std::vector<std::string> lines = logLines(drawn.output);
  ASSERT_EQ(lines.size(), 1u) << drawn.output;
  EXPECT_TRUE(lines[0].starts_with("ballpit: NOTICE: setupOpenGL : - drawing with ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" -")) << lines[0];
  for (const std::string& words : GetParam().notice) {
    EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
  }
  EXPECT_TRUE(samePixels(drawn.frame, reference.frame)) << "the picture differs";
}

const std::string FIXED = "drawing with the fixed-function renderer on OpenGL ";
const std::string SHADERS = "drawing with the shader renderer on OpenGL ";

INSTANTIATE_TEST_SUITE_P(
    Ways, RendererChoice,
    testing::Values(
        // A core profile has no fixed-function pipeline: only shaders can have drawn.
        Choice{"Default", {}, {SHADERS, "(Core Profile)"}, ""},
        Choice{"ShadersAskedFor", {"BALLPIT_RENDERER=shaders"}, {SHADERS, "(Core Profile)"}, ""},
        Choice{"FixedAskedFor", {"BALLPIT_RENDERER=fixed"}, {FIXED, "(Compatibility Profile)"}, ""},
        Choice{"UnknownNameIgnored",
               {"BALLPIT_RENDERER=vulkan"},
               {SHADERS},
               "ballpit: ERROR: setupOpenGL : - BALLPIT_RENDERER=vulkan names no renderer "
               "(fixed or shaders), so it is ignored -\n"},
        // GLSL 1.40 at most, so no 3.2 context: the fallback, and why.
        Choice{"DriverWithoutCoreProfile",
               {"MESA_GLSL_VERSION_OVERRIDE=140"},
               {FIXED + "4.5 (Compatibility Profile)",
                ", since the shader renderer cannot open a window with an OpenGL 3.2 "
                "core-profile context: "},
               ""},
        // Core-profile contexts alone: the default needs no fallback.
        Choice{"DriverWithoutFixedFunction",
               {"MESA_GL_VERSION_OVERRIDE=3.2FC"},
               {SHADERS + "3.2 (Core Profile) Mesa"},
               ""}),
    ByName());

TEST(SandboxOnADriverWithoutCoreProfile, DrawsTheSameFirstFrameWithoutShadersAndPrintsNothing) {
  XServer x;
  ASSERT_TRUE(x.ready()) << x.error();
  const Drawn reference = drawFirstFrame(x, {BALLPIT_EXECUTABLE}, {});
  const Drawn drawn = drawFirstFrame(x, {BALLPIT_EXECUTABLE}, {"MESA_GLSL_VERSION_OVERRIDE=140"});
  ASSERT_TRUE(drawn.frame.has_value()) << drawn.ending << drawn.errors;
  expectOnlyTheInstructionLine(*drawn.frame);
  EXPECT_TRUE(samePixels(drawn.frame, reference.frame)) << "the picture differs";
  EXPECT_EQ(drawn.ending, "exit status 0");
  EXPECT_EQ(drawn.output, "");
  EXPECT_EQ(drawn.errors, "");
}

struct UnusableContext {
  const char* name;
  std::vector<std::string> environment;
  std::vector<std::string> said;
};

std::ostream& operator<<(std::ostream& out, const UnusableContext& c) { return out << c.name; }

class SandboxWithAnUnusableContext : public testing::TestWithParam<UnusableContext> {};

TEST_P(SandboxWithAnUnusableContext, SaysWhyInOneFatalErrorAndEndsWithStatusOne) {
  XServer x;
  ASSERT_TRUE(x.ready()) << x.error();
  Process app({BALLPIT_EXECUTABLE}, environmentWith(x, GetParam().environment));
  ASSERT_TRUE(app.started());
  EXPECT_EQ(app.waitForExit(DEFAULT_TIMEOUT), "exit status 1");
  EXPECT_EQ(app.standardOutput(), "");
  const std::string errors = app.standardError();
  EXPECT_TRUE(errors.starts_with("ballpit: FATAL_ERROR: setupOpenGL : - ")) << errors;
  for (const std::string& words : GetParam().said) {
    EXPECT_NE(errors.find(words), std::string::npos) << errors;
  }
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(errors.ends_with(" -\n")) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Mesa, SandboxWithAnUnusableContext,
    testing::Values(
        // Older than buffer objects: neither context can be made at all.
        UnusableContext{"TooOld",
                        {"MESA_GL_VERSION_OVERRIDE=1.4"},
                        {"no renderer can draw: the shader renderer cannot open a window with an "
                         "OpenGL 3.2 core-profile context: ",
                         "; the fixed-function renderer cannot open a window with an OpenGL 1.5 "
                         "context: "}},
        // The shaders would draw, but the variable allows the fixed-function pipeline alone.
        UnusableContext{"CoreProfileWithFixedAskedFor",
                        {"MESA_GL_VERSION_OVERRIDE=3.2FC", "BALLPIT_RENDERER=fixed"},
                        {"BALLPIT_RENDERER=fixed allows no other renderer, and the "
                         "fixed-function renderer needs OpenGL 1.5 with the compatibility profile",
                         "3.2 (Core Profile)"}},
        // GLSL 1.40 at most: no 3.2 context, though the fixed-function one would draw.
        UnusableContext{"NoCoreProfileWithShadersAskedFor",
                        {"MESA_GLSL_VERSION_OVERRIDE=140", "BALLPIT_RENDERER=shaders"},
                        {"BALLPIT_RENDERER=shaders allows no other renderer, and the shader "
                         "renderer cannot open a window with an OpenGL 3.2 core-profile "
                         "context: "}}),
    ByName());

}  // namespace
