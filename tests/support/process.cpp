// Spawning and watching child processes with posix_spawn and pipes.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

// Runs a child with posix_spawn, both its outputs going into pipes, and collects them while the
// test does other things. The constructor starts a drainer thread that moves the bytes into out_
// and err_ under mutex_, so a talkative child does not block on a full pipe; the output getters
// copy under the same lock. waitForExit polls for the end, records it in reaped_ and waitStatus_,
// then joins the drainer. The destructor kills a child that has not been reaped.
extern char** environ;

namespace testsupport {
namespace {

// The result borrows the strings' storage, so `strings` must outlive it unchanged. The null at the
// end is how posix_spawn finds the length.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

// Decodes what waitpid stored: exit(3) gives "exit status 3", an end by SIGKILL "killed by signal
// 9".
std::string describe(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
  return "stopped";
}

}  // namespace

std::vector<std::string> environmentWithDisplay(const std::string& display) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The "=" is among the 8 characters compared, so a variable whose name merely begins with
    // DISPLAY stays.
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) env.emplace_back(*entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 SpawnOptions options) {
  const int passFd = options.passFd;
  int out[2];
  int err[2];
  // -1 stands for no input pipe; the later closes and input_ rely on it.
  int in[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0 || (options.pipeInput && pipe2(in, O_CLOEXEC) != 0)) {
    for (const int fd : {out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.pipeInput) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // dup2 onto itself would keep close-on-exec set, so fd 3 itself goes through a copy.
  const int passCopy = passFd == 3 ? fcntl(passFd, F_DUPFD_CLOEXEC, 10) : -1;
  if (passFd != -1) {
    posix_spawn_file_actions_adddup2(&actions, passCopy != -1 ? passCopy : passFd, 3);
  }

  auto args = pointers(argv);
  auto envp = pointers(env);
  pid_t pid = -1;
  // posix_spawn does not search PATH, hence a path in argv[0], and it returns an error number
  // rather than -1.
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (passCopy != -1) close(passCopy);
  // If the parent kept these write ends, the drainer would not see end of file even after the
  // child had gone.
  close(out[1]);
  close(err[1]);
  if (in[0] >= 0) close(in[0]);
  // A child that has gone must show as a failed write, not end the test with SIGPIPE.
  if (options.pipeInput) std::signal(SIGPIPE, SIG_IGN);
  if (failed != 0) {
    close(out[0]);
    close(err[0]);
    if (in[1] >= 0) close(in[1]);
    return;
  }
  pid_ = pid;
  input_ = in[1];
  // The descriptors are copied into the thread, since `out` and `err` end with the constructor.
  drainer_ = std::thread([this, outFd = out[0], errFd = err[0]] { drain(outFd, errFd); });
}

Process::~Process() {
  if (input_ >= 0) close(input_);
  // Kill and reap before the join: the drainer runs until the pipes close, and destroying a thread
  // that is still joinable would terminate the test process.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &waitStatus_, 0);
    reaped_ = true;
  }
  if (drainer_.joinable()) drainer_.join();
}

void Process::drain(int outFd, int errFd) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || fd.revents == 0) continue;
      // Reading stays outside the lock. A hang-up with no data left also comes here and reads as
      // 0.
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        // poll ignores a negative descriptor, so the closed pipe can keep its place in the array.
        fd.fd = -1;
        --open;
        continue;
      }
      std::lock_guard lock(mutex_);
      (fd.fd == outFd ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    }
  }
}

std::string Process::waitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return "never started";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Once the child is reaped the loop is skipped, and later calls give the same stored result.
  while (!reaped_) {
    const pid_t done = waitpid(pid_, &waitStatus_, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    // Checked after waitpid, so a timeout of 0 still notices a child that has already ended.
    if (std::chrono::steady_clock::now() >= deadline) return "still running";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The pipes end with the process, so its last words are in once the drainer stops.
  if (drainer_.joinable()) drainer_.join();
  return describe(waitStatus_);
}

// This also reaps a child that has ended. One that never started counts as not running.
bool Process::running() { return waitForExit(std::chrono::milliseconds(0)) == "still running"; }

void Process::signal(int signal) {
  // After the reaping the system may give the pid to another process.
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

std::string Process::standardOutput() const {
  std::lock_guard lock(mutex_);
  return out_;
}

std::string Process::standardError() const {
  std::lock_guard lock(mutex_);
  return err_;
}

bool Process::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches all output since the start, so text printed before the call counts. The child's end
  // does not cut the wait short.
  while (standardOutput().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The pipe stays open afterwards; the child sees end of input when the destructor closes it.
bool Process::writeInput(const std::string& text) {
  if (input_ < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take just part of the text, and it blocks while the pipe is full.
    const ssize_t n = write(input_, text.data() + written, text.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     std::chrono::milliseconds timeout) {
  Process process(argv, env);
  // After a timeout this gives "still running", and the destructor then kills the child.
  return process.waitForExit(timeout);
}

}  // namespace testsupport
