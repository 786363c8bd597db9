// Damage reports for one window, counted per drawing request.
#include "damage_counter.h"

#include <poll.h>

namespace testsupport {

DamageCounter::DamageCounter(const std::string& displayName, Window window) {
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) {
    error_ = "cannot connect to " + displayName;
    return;
  }
  int errorBase = 0;
  if (!XDamageQueryExtension(display_, &eventBase_, &errorBase)) {
    error_ = "the X server has no damage extension";
    return;
  }
  // Raw rectangles: a report for every request, with nothing to acknowledge, so no request
  // can fall between a report and its acknowledgement uncounted.
  damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
  XSync(display_, False);
}

DamageCounter::~DamageCounter() {
  if (display_ == nullptr) return;
  if (damage_ != 0) XDamageDestroy(display_, damage_);
  XCloseDisplay(display_);
}

void DamageCounter::collect() {
  // The round trip brings in every report sent before the server answered it.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != eventBase_ + XDamageNotify) continue;
    // A request that damages several rectangles reports each, all but the last with `more`.
    if (!reinterpret_cast<const XDamageNotifyEvent&>(event).more) ++count_;
  }
}

int DamageCounter::count() {
  if (!ready()) return 0;
  collect();
  return count_;
}

void DamageCounter::restart() {
  if (!ready()) return;
  collect();
  count_ = 0;
}

bool DamageCounter::waitForCount(int atLeast, std::chrono::milliseconds timeout) {
  if (!ready()) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (count() < atLeast) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace testsupport
