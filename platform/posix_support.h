// Small POSIX helpers shared by the platform/*_posix.inc files.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform {

// One read(2) into `buffer`, retried when a signal interrupts it: bytes read,
// 0 at the end, -1 on an error (errno tells which).
inline std::ptrdiff_t read_retrying(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace platform
