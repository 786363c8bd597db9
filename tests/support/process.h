// A child process for tests: spawned with its output captured, killed if a test leaves it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The environment of this process with DISPLAY replaced (or removed, for an empty name).
std::vector<std::string> environmentWithDisplay(const std::string& display);

struct SpawnOptions {
  // When not -1, the child gets this descriptor as its fd 3.
  int passFd = -1;
  // Standard input from a pipe that writeInput feeds, instead of /dev/null.
  bool pipeInput = false;
};

class Process {
 public:
  // Starts argv[0] (a path) with `argv` and exactly the environment `env` ("NAME=value"),
  // standard output and error captured. started() tells whether the spawn worked.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          SpawnOptions options = {});
  // A process still running is killed (SIGKILL) and reaped.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits up to `timeout` for the process to end. Returns "exit status N", "killed by signal
  // N", or "still running" when it has not ended in time.
  std::string waitForExit(std::chrono::milliseconds timeout);
  bool running();
  // Sends `signal` if the process is still running.
  void signal(int signal);

  // Everything written so far; complete once waitForExit has seen the end.
  std::string standardOutput() const;
  std::string standardError() const;
  // Waits up to `timeout` until standard output contains `text`.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
  // Writes to the child's standard input (with SpawnOptions::pipeInput).
  bool writeInput(const std::string& text);

 private:
  void drain(int outFd, int errFd);

  pid_t pid_ = -1;
  int input_ = -1;
  int waitStatus_ = 0;
  bool reaped_ = false;
  mutable std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::thread drainer_;
};

// Runs a command to its end (at most `timeout`) and gives its waitForExit result.
std::string runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testsupport
