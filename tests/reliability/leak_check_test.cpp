// Built only with AddressSanitizer: the real program's exits really are leak-checked, so the
// empty standard error that the other real-window tests require means "no leak", not "no
// check". With the roots LeakSanitizer scans switched off, memory held through globals looks
// lost, so each exit must report it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_names.h"
#include "process.h"
#include "sandbox_session.h"
#include "x_session.h"

namespace {

using namespace testsupport;

class LeakCheckOfTheRealProgram : public testing::TestWithParam<const char*> {};

TEST_P(LeakCheckOfTheRealProgram, RunsAtTheExit) {
  SandboxSession session(BALLPIT_EXECUTABLE,
                         {"LSAN_OPTIONS=use_globals=0:use_stacks=0:use_registers=0:use_tls=0"});
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitForFirstFrame());
  if (std::string(GetParam()) == "Escape") {
    session.focus();
    ASSERT_EQ(session.x().xdotool({"key", "Escape"}), "exit status 0");
  } else {
    sendDeleteWindow(session.display(), session.window());
  }
  Process& app = session.app();
  EXPECT_NE(app.waitForExit(60s), "exit status 0");
  EXPECT_NE(app.standardError().find("ERROR: LeakSanitizer: detected memory leaks"),
            std::string::npos)
      << app.standardError();
}

INSTANTIATE_TEST_SUITE_P(Endings, LeakCheckOfTheRealProgram,
                         testing::Values("Escape", "CloseRequest"),
                         testsupport::ByName());

}  // namespace
