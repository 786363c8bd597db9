// A value that a benchmark shares with a program it starts: kept in a temporary file that the
// benchmark maps here and a preloaded shim maps in the program, named to the shim through an
// environment variable.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench {

/// `T` must be made of lock-free atomics that are valid when all zero, as the new file is.
template <typename T>
class SharedFile {
 public:
  SharedFile() {
    char path[] = "/tmp/ballpit-shared-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    path_ = path;
    if (ftruncate(fd, sizeof(T)) == 0) {
      void* mapped = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) value_ = static_cast<T*>(mapped);
    }
    close(fd);
  }
  ~SharedFile() {
    if (value_ != nullptr) munmap(value_, sizeof(T));
    if (!path_.empty()) unlink(path_.c_str());
  }
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  bool ready() const { return value_ != nullptr; }
  const std::string& path() const { return path_; }
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  std::string path_;
  T* value_ = nullptr;
};

/// The shim's side: the file named by the environment variable `env`, mapped for good; null
/// when the variable is unset or the file cannot be mapped.
template <typename T>
T* mapSharedFileNamedIn(const char* env) {
  const char* path = std::getenv(env);
  if (path == nullptr) return nullptr;
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* mapped = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return mapped == MAP_FAILED ? nullptr : static_cast<T*>(mapped);
}

}  // namespace bench
