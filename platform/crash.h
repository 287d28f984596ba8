// Fatal faults of the process, for a program that must finish its report
// before it dies: one handler for the signals that end a process at once
// (POSIX: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS; Windows: an unhandled
// exception, and SIGABRT from the C runtime), the names of those causes, and
// the few writes the handler may make.
//
// The handler runs where the fault happened, on any thread, possibly with
// the heap or a lock in a broken state: it may only use what this header
// offers for it (crash_write, ReportFile's crash_ calls, crash_pause_ms,
// crash_thread_token) and memory prepared before. When it returns, the
// process dies by the same cause: POSIX restores the default action and
// raises the signal again; Windows ends with the exception code (abort: 3).
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// What is ending the process.
struct CrashCause {
  // The signal number (POSIX) or the exception code (Windows; 3 for abort).
  std::uint32_t code = 0;
  // The cause as reports name it: "SIGSEGV (segmentation fault)",
  // "exception 0xC0000005 (access violation)"; NUL-terminated.
  char text[64] = {};
};

// The cause for `code` as the handler would report it. POSIX: the seven
// signals by name and meaning, another signal as "signal N"; Windows: the
// exception code as 0x%08X with a short name for the common ones, and
// kAbortCode as "SIGABRT (abort)". Async-signal-safe.
CrashCause describe_crash(std::uint32_t code) noexcept;

// The code describe_crash reads as an abort on Windows (the C runtime's
// exit status for abort()); on POSIX, SIGABRT.
extern const std::uint32_t kAbortCode;

// Called once, by the first thread that faults, with the cause.
using CrashHandler = void (*)(const CrashCause& cause) noexcept;

// Makes `handler` the process's handler of fatal faults, with room set aside
// for it on the calling thread, so that a stack overflow there can still be
// reported: an alternate signal stack (POSIX), or 64 KiB of the thread's
// stack kept back for it (Windows, which runs the handler on the overflowed
// stack). Threads from spawn_thread set the same room aside. A second thread
// that faults while the first is in the handler waits until the process is
// gone; the handler's own thread faulting again ends the process at once.
// Call once, before threads start; later calls replace the handler.
Status install_crash_handler(CrashHandler handler);

// The raw standard output of the report (the handle a StdoutDiversion keeps
// for it, see stdio.h) and standard error, for crash_write.
std::intptr_t crash_stdout() noexcept;
std::intptr_t crash_stderr() noexcept;

// Writes all of `bytes` to the raw handle, retrying partial writes; errors
// are ignored (there is nobody left to tell). Async-signal-safe.
void crash_write(std::intptr_t handle, std::string_view bytes) noexcept;

// A number that tells threads apart, for the handler. Async-signal-safe.
std::uint64_t crash_thread_token() noexcept;

// Sleeps about `ms` milliseconds. Async-signal-safe.
void crash_pause_ms(unsigned ms) noexcept;

// A report file that readers never see half written: the bytes go to
// "{path}.tmp" beside it, which is renamed to `path` when the report is
// complete, whether it ends normally (commit) or in the crash handler
// (crash_commit). That holds for a new path and a regular file; a target
// that is neither (a character device such as /dev/null or NUL, a FIFO or
// named pipe with a reader) is written in place and never replaced.
class ReportFile {
 public:
  // Creates or empties "{path}.tmp", or opens a device or FIFO at `path` to
  // write in place. Never waits. Errors: a directory at `path` (kind
  // IsADirectory, naming it); a FIFO that no process reads (WouldBlock) or
  // a block device (InvalidInput), each naming the path; else the OS error
  // of the creation.
  static Result<std::unique_ptr<ReportFile>> create(const std::string& path);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  // An uncommitted file (a run that ended on an error) is closed and
  // removed: no half document is left behind.
  ~ReportFile();

  // Writes all of `bytes`. Errors: the OS error, or Closed after commit.
  Status write_all(std::string_view bytes);
  // Closes the file and renames it to its path, replacing what is there
  // (a target written in place is only closed). Errors: the OS error of the
  // close or the rename.
  Status commit();

  // The same two for the crash handler: errors ignored. Async-signal-safe.
  void crash_write_all(std::string_view bytes) noexcept;
  void crash_commit() noexcept;

 private:
  struct Native;
  explicit ReportFile(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace platform
