// Small POSIX helpers shared by the platform/*_posix.inc files.
#pragma once

#include "platform/requires_cxx20.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace platform {

// Owns one file descriptor and closes it on every path; -1 owns nothing.
// Movable, not copyable.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes what is owned (ignoring close's result) and takes `fd` instead.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  // Closes now and returns close's result, for callers to whom a failed close
  // means lost data (0, or -1 with errno set).
  int close_now() { return ::close(release()); }

 private:
  int fd_ = -1;
};

// One read(2) into `buffer`, retried when a signal interrupts it: bytes read,
// 0 at the end, -1 on an error (errno tells which).
inline std::ptrdiff_t read_retrying(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace platform
