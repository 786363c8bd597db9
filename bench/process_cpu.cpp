// Another process's CPU clocks.
#include "process_cpu.h"

#include <time.h>

#include <fstream>
#include <string>

namespace bench {

std::optional<double> processCpuSeconds(pid_t pid) {
  clockid_t clock = 0;
  timespec now{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) {
    return std::nullopt;
  }
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::optional<double> mainThreadCpuSeconds(pid_t pid) {
  // A thread's own CPU clock cannot be read from another process; the scheduler's count can.
  const std::string id = std::to_string(pid);
  std::ifstream schedstat("/proc/" + id + "/task/" + id + "/schedstat");
  double runNs = 0;
  if (!(schedstat >> runNs)) return std::nullopt;
  return runNs / 1e9;
}

}  // namespace bench
