// How an interrupt of a run (Ctrl-C, SIGTERM, a closed terminal) reaches the
// coordinating thread.
//
// The platform's watcher reports the first interrupt from a thread of its own
// (platform/interrupt.h); the coordinator is usually asleep on its channel,
// waiting for a result. `Interruption` records the interrupt and wakes the
// coordinator through the call that the dispatcher set, so that it stops
// starting tests, finishes the report and ends the process by the interrupt.
// Once the coordinator has looked for the last time (close), a late interrupt
// ends the process at once: nobody would act on it any more.
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace runner {

class Interruption {
 public:
  // Records `interrupt` (the first one only) and calls the wake-up set with
  // wake_with, if any. After close(), ends the process by `interrupt` at once
  // instead. Called from the watcher's thread.
  void interrupt(int interrupt);

  // The interrupt recorded so far, if any.
  std::optional<int> recorded() const;

  // Sets what interrupt() calls to wake the coordinator; called at once when
  // an interrupt is already recorded. An empty function removes it. `wake`
  // runs under this object's lock: it must not call back into it.
  void wake_with(std::function<void()> wake);

  // The coordinator's last look: answers the interrupt recorded so far; any
  // later one ends the process at once.
  std::optional<int> close();

 private:
  mutable std::mutex mutex_;
  std::optional<int> interrupt_;
  std::function<void()> wake_;
  bool closed_ = false;
};

// The process's Interruption, fed by the platform's interrupt watcher, which
// the first call starts: make it before the run starts any thread. Without a
// watcher (it could not start) interrupts keep their default effect. Never
// destroyed: the watcher may use it until the process ends.
Interruption& watched_interruption();

// The run's last look at the process's interrupts: closes
// watched_interruption() and answers the interrupt it recorded, or else one
// the watcher has already taken and not yet handed on (it stops the
// products first), so that a run ending just as an interrupt comes still
// ends by it.
std::optional<int> close_watched_interruption();

// The failure message of a test that was still running when `interrupt`
// came: "the run was interrupted by SIGTERM (termination request) while
// this test ran".
std::string interrupted_test_message(int interrupt);

// Why the run stopped early, for the tests it never started: "the run was
// interrupted by SIGTERM (termination request)".
std::string interrupted_run_message(int interrupt);

// Flushes the C streams and ends the process by `interrupt`
// (platform::end_by_interrupt).
[[noreturn]] void end_process_by(int interrupt);

}  // namespace runner
