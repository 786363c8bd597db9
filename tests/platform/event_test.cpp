/*
 * Checks an event that passes one argument record by reference to its subscribers, in the order
 * they registered. A raise runs over a copy of the subscriber list, so a handler may subscribe or
 * unsubscribe without disturbing the raise in progress, and a disabled event calls nobody.
 */
#include "ballpit/platform/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Args {
  int value = 0;
};

using platform::Event;

TEST(Event, SubscribersRunInRegistrationOrderWithSenderAndSameRecord) {
  Event<Args> event;
  std::vector<std::string> calls;
  const int sender = 0;
  Args* seen = nullptr;
  event.subscribe([&](const void* from, Args& args) {
    calls.push_back("first " + std::to_string(args.value));
    EXPECT_EQ(from, &sender);
    seen = &args;
    args.value += 1;  // the next subscriber sees the change: one record, by reference
  });
  event.subscribe([&](const void* from, Args& args) {
    calls.push_back("second " + std::to_string(args.value));
    EXPECT_EQ(from, &sender);
    EXPECT_EQ(&args, seen);
  });

  Args args{41};
  event.notify(&sender, args);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 41", "second 42"}));
  EXPECT_EQ(args.value, 42);
}

TEST(Event, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
  Event<Args> event;
  std::vector<std::string> calls;
  // Declared ahead so that the first handler can capture it by reference; it is filled in before
  // the first raise.
  Event<Args>::SubscriptionId second = 0;
  event.subscribe([&](const void*, Args&) {
    calls.push_back("a");
    event.unsubscribe(second);
    event.subscribe([&](const void*, Args&) { calls.push_back("late"); });
  });
  second = event.subscribe([&](const void*, Args&) { calls.push_back("b"); });

  Args args;
  event.notify(nullptr, args);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));  // ran on the copy

  calls.clear();
  event.notify(nullptr, args);
  // This raise subscribes another late handler too, but that one would first run in a third raise,
  // so late appears once.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST(Event, DisabledOrEmptyRaiseDoesNothing) {
  Event<Args> event;
  Args args;
  event.notify(nullptr, args);  // no subscribers

  int calls = 0;
  event.subscribe([&](const void*, Args&) { ++calls; });
  event.disable();
  EXPECT_FALSE(event.isEnabled());
  event.notify(nullptr, args);
  EXPECT_EQ(calls, 0);

  event.enable();
  event.notify(nullptr, args);
  // The raise made while disabled is not queued, so the count is 1, not 2.
  EXPECT_EQ(calls, 1);
}

}  // namespace
