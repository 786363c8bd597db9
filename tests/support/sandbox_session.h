// The real program in a real window for the end-to-end tests: a private X server, the program
// started on it, its window found and its first frame waited for.
#pragma once

// GoogleTest before Xlib, whose None macro would break its declarations.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "x_session.h"

namespace testsupport {

class SandboxSession {
 public:
  // Brings up the X server; the program at `executable` starts only with start(), with this
  // process's environment, DISPLAY set to the server and then `extraEnvironment`
  // ("NAME=value") added.
  explicit SandboxSession(std::string executable, std::vector<std::string> extraEnvironment = {},
                          XvfbScreen screen = {});
  SandboxSession(const SandboxSession&) = delete;
  SandboxSession& operator=(const SandboxSession&) = delete;

  // Checks the server, starts the program and waits for its top-level window of WM_CLASS
  // "ballpit". A failure tells what the program said.
  testing::AssertionResult start();
  // Waits for the first capture that shows any white, i.e. a frame with the instruction line;
  // it also tells that the run loop is going. firstFrame() holds it afterwards.
  testing::AssertionResult waitForFirstFrame();
  // start, waitForFirstFrame, then the keyboard focus to the window so that xdotool's key
  // events reach it.
  testing::AssertionResult startFocused();
  // Gives the window the keyboard focus.
  void focus() const;

  // The program ends within `timeout` with status 0, having printed nothing on either output.
  void expectEndedSilently(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Whatever the test did, Escape (to the focused window) still ends the program so.
  void expectEscapeEndsItSilently();
  // "running", or how the program ended.
  std::string programState();

  const XServer& x() const { return x_; }
  Display* display() const { return x_.display(); }
  // Valid once start() has succeeded.
  Process& app() { return *app_; }
  // 0 until start() has found the window.
  Window window() const { return window_; }
  // Empty until waitForFirstFrame() has succeeded.
  const Image& firstFrame() const { return firstFrame_; }

 private:
  std::string executable_;
  std::vector<std::string> extraEnvironment_;
  XServer x_;
  std::unique_ptr<Process> app_;  // after the server, so it goes first
  Window window_ = 0;
  Image firstFrame_;
};

}  // namespace testsupport
