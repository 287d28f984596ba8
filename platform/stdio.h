// Unbuffered writes to the process's standard output and standard error, the
// report's own hold on standard output, and a small owner of an output file.
//
// The reports write every piece straight to the output handle, so that what
// was written is visible at once and a closed output shows up as an error value
// on the write that met it. A reader that goes away (a closed pipe) gives the
// BrokenPipe error instead of killing the process, once `ignore_sigpipe` has
// run at start-up.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// Makes writes to a pipe without a reader fail with BrokenPipe instead of
// ending the process with a signal. Called once by the runner at start-up,
// before any thread starts. Does nothing where there is no such signal.
void ignore_sigpipe();

// Puts the C runtime's standard streams in binary mode, so that bytes pass
// as written: no "\n" becomes "\r\n" on output, no "\r\n" is folded on
// input. Called once at start-up, before any thread starts, by the runner and
// by programs whose bytes are read exactly (the hook fixtures). Does nothing
// where streams have no text mode.
void use_binary_std_streams();

// Keeps a closed standard input, output or error closed for writing: each
// one that is not open is taken by a descriptor that refuses writes (the
// null device opened read-only). Without this, the next file the process
// opens (a log file, say) would get the free number and the report meant
// for standard output would land in that file, with a run that looks
// successful; held this way, writes to the closed output fail as they
// should, with "Bad file descriptor". Called once by the runner at start-up,
// before anything is opened. Does nothing on Windows, whose standard handles
// are not reused that way.
void hold_standard_descriptors();

// Writes all of `bytes` to the standard output / standard error handle,
// retrying interrupted and partial writes. Returns the first OS error (for a
// closed pipe, the BrokenPipe error). Nothing is buffered on our side.
// `write_stdout` first pushes out what the C runtime still buffers for
// standard output (`flush_stdout`), so that text a test printed earlier with
// capture off stands before ours.
Status write_stdout(std::string_view bytes);
Status write_stderr(std::string_view bytes);

// Pushes out what the C runtime still buffers for standard output (text that
// was printed with printf or, without capture, with std::cout). Errors: the
// OS error of that write.
Status flush_stdout();

// Writes all of `bytes` to the report's standard output: the real standard
// output that a live StdoutDiversion keeps for the report, else the standard
// output handle, as `write_stdout` (whose flush it does first as well).
// Errors: as `write_stdout`. Called by the report's sink.
Status write_report_stdout(std::string_view bytes);

// The raw handle `write_report_stdout` writes to, for `crash_write` from a
// crash handler. Async-signal-safe: it reads one plain variable, which only
// StdoutDiversion changes, while no test runs.
std::intptr_t report_stdout_handle() noexcept;

// While it lives, the real standard output belongs to the report alone:
// the report writes through a handle of its own (a duplicate made at the
// start, not inherited by child processes), and the process's standard
// output (descriptor 1; on Windows the standard output handle and the C
// runtime's descriptor 1) points at standard error instead. So whatever
// else writes to standard output (printf, puts, write(1, ...), std::cout
// without capture, a child process that inherits it) goes to standard
// error and never into a document the report is writing. The destructor
// pushes out what the C runtime still buffers (to standard error, where it
// was written) and points standard output back at the real one.
//
// Made by the runner on the coordinating thread before any test starts and
// destroyed after the last one ended; never two at once.
class StdoutDiversion {
 public:
  // Errors: the OS error of the duplication. On Windows, where standard
  // output and standard error are one handle (so that standard error is
  // where the report goes anyway), Unsupported, and nothing changes.
  static Result<StdoutDiversion> to_stderr();

  StdoutDiversion(StdoutDiversion&& other) noexcept;
  StdoutDiversion& operator=(StdoutDiversion&&) = delete;
  StdoutDiversion(const StdoutDiversion&) = delete;
  StdoutDiversion& operator=(const StdoutDiversion&) = delete;
  ~StdoutDiversion();

 private:
  StdoutDiversion(std::intptr_t report, int saved_runtime_fd)
      : report_(report), saved_runtime_fd_(saved_runtime_fd) {}
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t report_ = kNoHandle;  // the real standard output, the report's own
  int saved_runtime_fd_ = -1;         // Windows: the C runtime's descriptor 1, kept
};

// A file opened for writing, created or emptied on opening, closed by its
// destructor. Writes go straight to the file: none is buffered here.
class OutputFile {
 public:
  // Creates the file at `path` (UTF-8), or truncates an existing one; a
  // character device or a FIFO with a reader is opened to write in place.
  // Never waits. Errors: the OS error of the open call (NotFound for a
  // missing directory, PermissionDenied, IsADirectory, ...); on POSIX a FIFO
  // that no process reads (WouldBlock) and a block device (InvalidInput),
  // each naming the path.
  static Result<OutputFile> create(const std::string& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes the file when still open, ignoring a close error.
  ~OutputFile();

  // Writes all of `bytes`, retrying interrupted and partial writes.
  Status write_all(std::string_view bytes);
  // Closes the file and reports the close error; later writes fail with
  // ErrorKind::Closed.
  Status close();

 private:
  explicit OutputFile(std::intptr_t handle) : handle_(handle) {}
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // file descriptor, or the Windows HANDLE
};

}  // namespace platform
