// CPU time of another process, read from outside while it runs, so that a program that does
// nothing between buffer swaps can be measured as well as one that swaps every frame.
#pragma once

#include <sys/types.h>

#include <optional>

namespace bench {

/// Every thread's CPU time so far, threads that have ended included, in seconds: the process's
/// CPU clock, in nanoseconds. Nothing once the process is gone.
std::optional<double> processCpuSeconds(pid_t pid);
/// The main thread's alone (/proc/<pid>/task/<pid>/schedstat, in nanoseconds).
std::optional<double> mainThreadCpuSeconds(pid_t pid);

}  // namespace bench
