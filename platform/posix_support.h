// Small POSIX helpers shared by the platform/*_posix.inc files.
#pragma once

#include "platform/requires_cxx20.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/error.h"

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

// A file opened for writing a report to (open_output below), and whether
// it is a regular file: one that is not (a character device such as
// /dev/null, a FIFO with a reader) is written in place and never replaced.
struct OpenedOutput {
  UniqueFd fd;
  bool regular = false;
};

// Opens `path` for writing with `flags` added (O_CREAT, O_TRUNC: what the
// caller needs), without ever waiting: a FIFO that no one reads is refused
// instead of waited on, with an error that says so and names the path.
// A block device is refused too: a report has no place on a disk's blocks.
// Once open, writes block as usual. Other errors: the OS error of open,
// without the path, as the runner's io errors have always shown it.
inline Result<OpenedOutput> open_output(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    struct stat st;
    if (code == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      return Error::custom(ErrorKind::WouldBlock,
                           path + " is a FIFO that no process reads: writing to it would wait");
    }
    return Error::os(code);
  }
  OpenedOutput opened{UniqueFd(fd), false};
  struct stat st;
  if (::fstat(fd, &st) != 0) return Error::os(errno);
  if (S_ISBLK(st.st_mode)) {
    return Error::custom(ErrorKind::InvalidInput,
                         path +
                             " is a block device: a report goes to a file, a character "
                             "device or a FIFO");
  }
  opened.regular = S_ISREG(st.st_mode);
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return Error::os(errno);
  return opened;
}

}  // namespace platform
