#include "platform/stdio.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

// The report's own standard output while a StdoutDiversion lives, else -1
// (the standard output handle). A plain variable, so that a crash handler
// can read it: it changes only while no test runs.
std::intptr_t g_report_stdout = -1;

// The process's standard output handle (descriptor 1 on POSIX).
std::intptr_t standard_output_handle() noexcept;

}  // namespace

std::intptr_t report_stdout_handle() noexcept {
  return g_report_stdout != -1 ? g_report_stdout : standard_output_handle();
}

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

StdoutDiversion::StdoutDiversion(StdoutDiversion&& other) noexcept
    : report_(std::exchange(other.report_, kNoHandle)),
      saved_runtime_fd_(std::exchange(other.saved_runtime_fd_, -1)) {}

// A destructor has nowhere to report a failed close; writers that must know
// call close() themselves.
OutputFile::~OutputFile() { (void)close(); }

}  // namespace platform

#if defined(_WIN32)
#include "platform/stdio_win32.inc"
#else
#include "platform/stdio_posix.inc"
#endif
