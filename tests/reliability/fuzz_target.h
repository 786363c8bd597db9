// What the fuzz target has done so far in this process, for the closing figures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace reliability {

struct FuzzCounts {
  std::size_t inputs = 0;
  std::size_t events = 0;
  std::size_t frames = 0;
  std::size_t circlesAdded = 0;
};

// Counts only inputs that passed every check.
const FuzzCounts& fuzzCounts();
// One line of the counts on standard error.
void printFuzzCounts();

}  // namespace reliability

// Defined by the fuzz target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
