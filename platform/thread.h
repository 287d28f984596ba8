// Threads: names, ids, processor count.
//
// The runner names every test's thread after the test, and failure notices
// print that name and the system's id of the thread.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// Gives the calling thread its name: kept for current_thread_name() in full,
// and passed to the system (which may shorten it) for debuggers.
void set_current_thread_name(std::string_view name);

// The name given with set_current_thread_name(); "main" on the process's main
// thread when it has none; otherwise "<unnamed>".
std::string current_thread_name();

// The system's id of the calling thread (gettid / GetCurrentThreadId); when
// the system yields 0, a number from a process-wide counter starting at 1.
std::uint64_t current_thread_id();

// The number of processors available to the process, 0 when unknown.
unsigned available_processors();

// The stack size of threads started by spawn_thread unless told otherwise.
inline constexpr std::size_t kDefaultThreadStackSize = std::size_t{2} << 20;  // 2 MiB

// Whether spawn_thread gives a new thread the stack of a thread joined
// before (POSIX, outside the sanitizers' builds): no stack is then mapped,
// trimmed or unmapped per thread.
extern const bool kThreadStacksReused;

// Where a new thread first runs.
enum class StartOn {
  // Wherever the system puts it.
  kAnyProcessor,
  // On the processor of the thread that starts it, which is about to wait
  // for it: the system would otherwise wake another processor for it, and
  // wake this one again when it ends, which costs more than a short
  // thread's whole run. As soon as it runs, the thread may use every
  // processor the starting thread may (Linux; elsewhere as kAnyProcessor).
  kThisProcessor,
};

// A started thread. Owns the system thread: join() waits for it, detach()
// lets it run on alone (it then ends with the process at the latest). The
// destructor joins a thread that was neither joined nor detached.
class Thread {
 public:
  Thread();
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  ~Thread();

  bool joinable() const;
  // Waits until the thread has ended. Does nothing when not joinable.
  void join();
  // Gives the thread up; it is no longer joinable.
  void detach();

  struct Native;  // the system handle, defined per platform

 private:
  explicit Thread(std::unique_ptr<Native> native);
  friend Result<Thread> spawn_thread(std::optional<std::string> name, std::function<void()> body,
                                     std::size_t stack_size, StartOn start_on);
  std::unique_ptr<Native> native_;
};

// Starts a thread that first names itself `name` (set_current_thread_name;
// none leaves it unnamed) and then runs `body` on a stack of `stack_size`.
// The thread also gets room for the crash handler (crash.h) in case it
// overflows that stack: a signal stack of its own (POSIX), or 64 KiB more
// of stack, kept back for the handler (Windows). `body` must not let an
// exception escape (that would end the process). Errors: when the system
// cannot start a thread right now (out of threads or memory for one) an Error
// of kind ErrorKind::WouldBlock; otherwise the system's error, with context
// "pthread_create" / "_beginthreadex". Called by the runner for every test.
Result<Thread> spawn_thread(std::optional<std::string> name, std::function<void()> body,
                            std::size_t stack_size = kDefaultThreadStackSize,
                            StartOn start_on = StartOn::kAnyProcessor);

}  // namespace platform
