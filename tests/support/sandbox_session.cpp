// Starting the real program on a private X server and waiting until it draws.
#include "sandbox_session.h"

#include <utility>

namespace testsupport {

// Runs the program under test on its own X server and checks how it draws and ends. The
// constructor prepares the server; start() then creates app_ and finds window_, which the capture,
// focus and exit checks use, so it has to come first. Failures carry the program's state and,
// where no window came up, its error output.
SandboxSession::SandboxSession(std::string executable, std::vector<std::string> extraEnvironment,
                               XvfbScreen screen)
    : executable_(std::move(executable)),
      extraEnvironment_(std::move(extraEnvironment)),
      x_(screen) {}

testing::AssertionResult SandboxSession::start() {
  if (!x_.ready()) return testing::AssertionFailure() << x_.error();
  std::vector<std::string> env = x_.environment();
  env.insert(env.end(), extraEnvironment_.begin(), extraEnvironment_.end());
  app_ = std::make_unique<Process>(std::vector<std::string>{executable_}, env);
  if (!app_->started()) return testing::AssertionFailure() << "cannot start " << executable_;
  const auto found = waitForWindow(x_.display(), "ballpit", app_->pid());
  if (!found) {
    // Asked before the errors are read: if the program has ended, waitForExit joins the drainer
    // and the error text is complete.
    return testing::AssertionFailure() << "no window; the program: " << app_->waitForExit(0ms)
                                       << "; its errors: " << app_->standardError();
  }
  window_ = *found;
  return testing::AssertionSuccess();
}

testing::AssertionResult SandboxSession::waitForFirstFrame() {
  const auto image = waitForImage(x_.display(), window_, [](const Image& shot) {
    return boundsOf(shot, WHITE).has_value();
  });
  if (!image) {
    return testing::AssertionFailure()
           << "no frame with white pixels; the program: " << app_->waitForExit(0ms);
  }
  firstFrame_ = *image;
  return testing::AssertionSuccess();
}

testing::AssertionResult SandboxSession::startFocused() {
  // The order matters: the capture and the focus both need the window that start() finds.
  if (auto started = start(); !started) return started;
  if (auto drawn = waitForFirstFrame(); !drawn) return drawn;
  focus();
  return testing::AssertionSuccess();
}

// Qualified, because the member's own name hides the free function.
void SandboxSession::focus() const { testsupport::focus(x_.display(), window_); }

void SandboxSession::expectEndedSilently(std::chrono::milliseconds timeout) {
  // The wait comes first, so both outputs are complete when they are compared.
  EXPECT_EQ(app_->waitForExit(timeout), "exit status 0");
  EXPECT_EQ(app_->standardOutput(), "");
  EXPECT_EQ(app_->standardError(), "");
}

void SandboxSession::expectEscapeEndsItSilently() {
  focus();
  // This status is xdotool's own; the program's is checked next.
  EXPECT_EQ(x_.xdotool({"key", "Escape"}), "exit status 0");
  expectEndedSilently();
}

std::string SandboxSession::programState() {
  // If running() is false the child is already reaped, so the second call returns its stored end
  // at once.
  return app_->running() ? "running" : app_->waitForExit(0ms);
}

}  // namespace testsupport
