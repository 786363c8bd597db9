// The renderers setupOpenGL tries, and in which order, for each value of BALLPIT_RENDERER.
#include "platform/renderer_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "log_capture.h"
#include "param_names.h"

namespace {

using platform::Renderer;

// One value of the variable, the renderers expected for it in order, and the lines expected in the
// log.
struct Case {
  const char* name;
  const char* value;  // null: unset
  std::vector<Renderer> tried;
  std::vector<testsupport::LogLine> logged;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Expected wherever the value names no renderer, whether or not an error is logged as well.
const std::vector<Renderer> DEFAULT_ORDER = {Renderer::Shaders, Renderer::FixedFunction};

class RenderersToTry : public testing::TestWithParam<Case> {};

TEST_P(RenderersToTry, FollowTheVariable) {
  // Has to exist before the call below, or the lines that call logs would be missed.
  testsupport::LogCapture log;
  // The value is passed as an argument, so the test leaves the process's environment alone.
  EXPECT_EQ(platform::renderersToTry(GetParam().value), GetParam().tried);
  // Compares the whole list, so a case with nothing in `logged` also proves that the call stays
  // silent.
  EXPECT_EQ(log.lines, GetParam().logged);
}

// A recognised name gives a list of that renderer alone, with no second one to fall back on.
INSTANTIATE_TEST_SUITE_P(
    Values, RenderersToTry,
    testing::Values(
        Case{"Unset", nullptr, DEFAULT_ORDER, {}},
        Case{"Empty", "", DEFAULT_ORDER, {}},
        Case{"Fixed", "fixed", {Renderer::FixedFunction}, {}},
        Case{"Shaders", "shaders", {Renderer::Shaders}, {}},
        // Names are exact: anything else is a mistake worth saying, and changes nothing.
        Case{"OtherCase",
             "Shaders",
             DEFAULT_ORDER,
             {testsupport::errorLine("setupOpenGL : - BALLPIT_RENDERER=Shaders names no renderer "
                                     "(fixed or shaders), so it is ignored -")}},
        Case{"Unknown",
             "gles",
             DEFAULT_ORDER,
             {testsupport::errorLine("setupOpenGL : - BALLPIT_RENDERER=gles names no renderer "
                                     "(fixed or shaders), so it is ignored -")}}),
    testsupport::ByName());

}  // namespace
