#include "platform/stdio.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace platform {

Status flush_stdout() {
  // An interrupted flush keeps the unwritten bytes; clear the error flag and
  // try again.
  while (std::fflush(stdout) != 0) {
    const int code = errno;
    std::clearerr(stdout);
    if (code != EINTR) return Error::os(code);
  }
  return {};
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    (void)close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

// A destructor has nowhere to report a failed close; writers that must know
// call close() themselves.
OutputFile::~OutputFile() { (void)close(); }

}  // namespace platform

#if defined(_WIN32)
#include "platform/stdio_win32.inc"
#else
#include "platform/stdio_posix.inc"
#endif
