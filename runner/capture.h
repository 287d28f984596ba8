// Per-test capture of printed output.
//
// While a test runs with capture on, everything its thread prints through
// std::cout, std::cerr and the runner's print helpers goes into the test's own
// buffer. Threads started with `runner::TestThread` inherit the buffer of the
// thread that started them; other threads (std::thread included) print to the
// process's streams. Raw printf/puts/write calls on the process's file
// descriptors are never captured: print through std::cout, std::cerr or
// runner::print / runner::eprint.
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace runner {

// A piece of text to write. When `handed` is set, `text` is all of that
// Bytes, which its owner gives up: a capture buffer empties it as it copies
// it, so that a large output is not held twice.
struct TextPiece {
  std::string_view text;
  platform::Bytes* handed = nullptr;
};

// One test's capture buffer, shared by its thread and the threads it starts.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  // Appends the pieces in order under one hold of the lock, growing the
  // buffer once for all of them: nothing another thread of the test prints
  // comes between them. Handed pieces are left empty.
  void append(std::span<const TextPiece> pieces);
  std::string take_copy() const;
  // Moves the bytes out, leaving the buffer empty: the runner's copy when no
  // thread writes to the buffer any more, without holding the bytes twice.
  std::string take();

  // Writes the bytes through `write` unless another thread holds the buffer
  // (then nothing, rather than bytes half appended). For a handler of a
  // fatal signal: no allocation, no waiting; the buffer is left as it is.
  void write_when_free(void (*write)(std::string_view) noexcept) const noexcept;

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
};

// The calling thread's capture buffer, or null when it is not capturing:
// the capture of the test context the thread runs in (runner/test_context.h),
// which is where a test's worker installs it.
std::shared_ptr<CaptureBuffer> current_capture();

// Routes std::cout and std::cerr through the per-thread capture. Installed once
// by the runner before tests start; output of threads without a buffer goes to
// the process's standard output and standard error as before.
void install_stream_capture();

// Writes to the thread's capture buffer if it has one, else to standard output
// (print) or standard error (eprint).
void print(std::string_view text);
void eprint(std::string_view text);

// Writes to the capture buffer when the thread captures; returns false (and
// writes nothing) otherwise. Used for failure notices.
bool write_to_capture(std::string_view text);
// The same for pieces, appended together; handed pieces are emptied only
// when the thread captures.
bool write_to_capture(std::span<const TextPiece> pieces);

// A thread started by a test. It inherits the starting thread's capture buffer.
// A failed check on it writes its notice and ends the thread; join() reports
// whether that happened.
class TestThread {
 public:
  explicit TestThread(std::function<void()> body);
  TestThread(TestThread&&) noexcept;
  TestThread& operator=(TestThread&&) noexcept;
  ~TestThread();  // joins if still joinable
  // Waits for the thread; true when it ended through a failed check or an exception.
  bool join();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace runner
