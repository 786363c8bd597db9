// The fuzz target: each input is a stream of platform events (see decodeEvents) handed to a
// fresh SandboxApp, with every invariant of the driver checked after every event. A broken
// invariant aborts, so the fuzzer keeps the input that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"
#include "sandbox_driver.h"

namespace reliability {
namespace {

struct FuzzCounts {
  std::size_t inputs = 0;
  std::size_t events = 0;
  std::size_t frames = 0;
  std::size_t circlesAdded = 0;
};

// Only inputs that passed every check.
FuzzCounts g_counts;

}  // namespace

void printFuzzCounts() {
  std::fprintf(stderr, "sandbox_fuzzer: %zu inputs, %zu events, %zu frames, %zu circles added\n",
               g_counts.inputs, g_counts.events, g_counts.frames, g_counts.circlesAdded);
}

}  // namespace reliability

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace reliability;
  const auto events = decodeEvents({data, size});
  SandboxDriver driver;
  std::size_t circlesAdded = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::size_t circlesBefore = driver.app().circles.size();
    driver.apply(events[i]);
    if (driver.app().circles.size() > circlesBefore) ++circlesAdded;
    if (const std::string problems = driver.problems(); !problems.empty()) {
      std::fprintf(stderr, "after event %zu of %zu (kind %d, x %d, y %d, code %d):\n%s", i + 1,
                   events.size(), static_cast<int>(events[i].kind), events[i].x, events[i].y,
                   events[i].code, problems.c_str());
      std::abort();
    }
  }
  ++g_counts.inputs;
  g_counts.events += events.size();
  g_counts.frames += driver.framesDrawn();
  g_counts.circlesAdded += circlesAdded;
  return 0;
}
