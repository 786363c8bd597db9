// Starts and stops Xvfb for the benchmarks, through the tests' own Xvfb.
#include "x_server.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace bench {

// The constructor settles on one display, and server_ stays null unless this object started it,
// which the destructor tests before it clears DISPLAY and stops the server.
PrivateXServer::PrivateXServer() {
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    display_ = display;
    return;
  }
  auto server = std::make_unique<testsupport::Xvfb>();
  if (!server->ready()) {
    error_ = server->error();
    return;
  }
  server_ = std::move(server);
  display_ = server_->name();
  // The 1 overwrites a DISPLAY that is set but empty, a case the test above lets through to here.
  setenv("DISPLAY", display_.c_str(), 1);
}

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Display* openDisplay(const PrivateXServer& server) {
  // Xlib keeps one handler per process, so this covers other connections too.
  XSetErrorHandler(ignoreXError);
  Display* display = XOpenDisplay(server.display().c_str());
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot connect to %s\n", program_invocation_short_name,
                 server.display().c_str());
  }
  return display;
}

PrivateXServer::~PrivateXServer() {
  if (server_ == nullptr) return;
  unsetenv("DISPLAY");
  server_.reset();
}

}  // namespace bench
