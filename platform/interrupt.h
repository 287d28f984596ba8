// Interrupts of a test run: SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl-C,
// Ctrl-Break and closing the console window on Windows.
//
// A run that simply dies where it stands leaves its product running (when
// only the runner got the signal) and its temporary home on disk, and cuts
// its report off mid-way. `watch_interrupts` turns the first interrupt into a
// call on a thread of its own, made after every running child has been
// killed, so that the run can put its state right, finish its report and then
// end with `end_by_interrupt`, as the interrupt would have ended it. A second
// interrupt ends the process at once.
#pragma once

#include <functional>

#include "platform/error.h"

namespace platform {

// Starts watching for interrupts. On the first one a watcher thread kills
// every running child (kill_running_children) and then calls `on_first` with
// the interrupt (the signal number; on Windows the console event); a second
// one ends the process at once by end_by_interrupt. Interrupts that were
// ignored when the process started (a run under nohup) stay ignored.
// Call at most once, before any other thread exists: on POSIX the signals are
// blocked in the calling thread, every thread started later inherits that,
// and only the watcher takes them. Children are started with no signal
// blocked. `on_first` must not throw. Errors: the watcher cannot be set up;
// the signals are then left as they were.
Status watch_interrupts(std::function<void(int interrupt)> on_first);

// Ends the process as `interrupt` ends a process that does not watch for
// it: on POSIX the signal's default action is restored and the signal raised;
// on Windows the process ends with the status of a console Ctrl-C,
// STATUS_CONTROL_C_EXIT (0xC000013A). Nothing is flushed: callers flush first.
[[noreturn]] void end_by_interrupt(int interrupt);

}  // namespace platform
