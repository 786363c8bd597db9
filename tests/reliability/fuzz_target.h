// What every fuzz target defines, for libFuzzer's main or for the replay's (fuzz_replay_main).
#pragma once

#include <cstddef>
#include <cstdint>

namespace reliability {

// One line on standard error of what the target has done so far in this process, counting
// only the inputs that passed every check.
void printFuzzCounts();

}  // namespace reliability

// Defined once, in fuzz_initialize.cpp, for every target: the counts are printed at exit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
