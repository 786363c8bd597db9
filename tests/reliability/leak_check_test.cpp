// Built only with AddressSanitizer: the real program's exits really are leak-checked, so the
// empty standard error that the other real-window tests require means "no leak", not "no
// check". With the roots LeakSanitizer scans switched off, memory held through globals looks
// lost, so each exit must report it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "x_session.h"

namespace {

using namespace testsupport;

class LeakCheckOfTheRealProgram : public testing::TestWithParam<const char*> {};

TEST_P(LeakCheckOfTheRealProgram, RunsAtTheExit) {
  XServer x;
  ASSERT_TRUE(x.ready()) << x.error();
  std::vector<std::string> env = x.environment();
  env.push_back("LSAN_OPTIONS=use_globals=0:use_stacks=0:use_registers=0:use_tls=0");
  Process app({BALLPIT_EXECUTABLE}, env);
  ASSERT_TRUE(app.started());
  const auto window = waitForWindow(x.display(), "ballpit", app.pid());
  ASSERT_TRUE(window.has_value()) << "no window; its errors: " << app.standardError();
  ASSERT_TRUE(waitForImage(x.display(), *window,
                           [](const Image& i) { return boundsOf(i, WHITE).has_value(); }));
  if (std::string(GetParam()) == "Escape") {
    focus(x.display(), *window);
    ASSERT_EQ(x.xdotool({"key", "Escape"}), "exit status 0");
  } else {
    sendDeleteWindow(x.display(), *window);
  }
  EXPECT_NE(app.waitForExit(60s), "exit status 0");
  EXPECT_NE(app.standardError().find("ERROR: LeakSanitizer: detected memory leaks"),
            std::string::npos)
      << app.standardError();
}

INSTANTIATE_TEST_SUITE_P(Endings, LeakCheckOfTheRealProgram,
                         testing::Values("Escape", "CloseRequest"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
