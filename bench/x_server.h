// A private X server for the benchmarks that need a window: Xvfb on a display number of its
// own choosing, started only when no DISPLAY is set, and stopped again on destruction.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "x_session.h"

namespace bench {

class PrivateXServer {
 public:
  // Uses $DISPLAY when it is set; otherwise starts Xvfb (-displayfd, no TCP, one
  // 1280 x 1024 x 24 screen) and sets DISPLAY to it for this process and its children.
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // False when there is no display to use; error() tells why.
  bool ready() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  // ":N", the display in use.
  const std::string& display() const { return display_; }
  // True when this object started the server.
  bool own() const { return server_ != nullptr; }

 private:
  std::unique_ptr<testsupport::Xvfb> server_;
  std::string display_;
  std::string error_;
};

// A connection to a ready server, with X errors ignored: a window that goes away while it is
// read makes requests fail, which is a failed poll, not the end of the run. Null, after
// saying why on standard error, when the server cannot be reached.
Display* openDisplay(const PrivateXServer& server);

}  // namespace bench
