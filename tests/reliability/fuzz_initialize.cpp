// libFuzzer's start-up hook for every fuzz target: the target's counts are printed at exit.
#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(reliability::printFuzzCounts);
  return 0;
}
