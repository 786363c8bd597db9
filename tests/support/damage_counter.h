// Counts from outside a program how often its window's pixels are drawn: the X server's damage
// reports for the window, on a connection of their own. A buffer swap puts the whole frame into
// the window in one drawing request, so each swap counts once; a window that nothing draws into
// counts nothing, whatever the program does inside.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <string>

namespace testsupport {

class DamageCounter {
 public:
  // Watches `window` on the X server `displayName` (":N").
  DamageCounter(const std::string& displayName, Window window);
  ~DamageCounter();
  DamageCounter(const DamageCounter&) = delete;
  DamageCounter& operator=(const DamageCounter&) = delete;

  // False when the server or its damage extension cannot be reached; error() tells why.
  bool ready() const { return damage_ != 0; }
  const std::string& error() const { return error_; }

  // Drawing requests the server has carried out on the window since the counter was made or
  // last restarted, up to this call.
  int count();
  // Forgets what was counted: from now on only drawing the server does after this call counts.
  void restart();
  // Waits until count() reaches `atLeast` or `timeout` passes; whether it did.
  bool waitForCount(int atLeast, std::chrono::milliseconds timeout);

 private:
  // Takes every report the server has sent up to now.
  void collect();

  Display* display_ = nullptr;
  Damage damage_ = 0;
  int eventBase_ = 0;
  int count_ = 0;
  std::string error_;
};

}  // namespace testsupport
