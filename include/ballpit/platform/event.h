// A synchronous event: subscribers run in registration order, on the raising thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

/// Raising copies the subscriber list under the lock and runs the copy with the lock released,
/// so a subscriber may add or remove subscribers (even raise again) without affecting the raise
/// in progress. The argument record is passed by reference and lives only as long as the raise.
template <class Args>
class Event {
 public:
  /// `sender` is whoever raised the event, passed through untouched.
  using Handler = std::function<void(const void* sender, Args& args)>;
  using SubscriptionId = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  SubscriptionId subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    subscribers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }

  void unsubscribe(SubscriptionId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
  }

  void enable() {
    std::lock_guard lock(mutex_);
    enabled_ = true;
  }
  void disable() {
    std::lock_guard lock(mutex_);
    enabled_ = false;
  }
  bool isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return subscribers_.size();
  }

  /// Does nothing when disabled or without subscribers.
  void notify(const void* sender, Args& args) {
    std::vector<Subscriber> snapshot;
    {
      std::lock_guard lock(mutex_);
      if (!enabled_ || subscribers_.empty()) return;
      snapshot = subscribers_;
    }
    for (auto& subscriber : snapshot) subscriber.handler(sender, args);
  }

 private:
  struct Subscriber {
    SubscriptionId id;
    Handler handler;
  };

  mutable std::mutex mutex_;
  std::vector<Subscriber> subscribers_;
  SubscriptionId nextId_ = 1;
  bool enabled_ = true;
};

}  // namespace platform
