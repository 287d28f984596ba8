// Interrupts of a test run: SIGINT, SIGTERM and SIGHUP on POSIX, and every
// other signal that ends a process by default and is no fault (SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
// SIGPWR, the real-time signals); Ctrl-C, Ctrl-Break and closing the console
// window on Windows.
//
// A run that simply dies where it stands leaves its product running (when
// only the runner got the signal) and its temporary home on disk, and cuts
// its report off mid-way. `watch_interrupts` turns the first interrupt into a
// call on a thread of its own, made after every running child has been
// killed, so that the run can put its state right, finish its report and then
// end with `end_by_interrupt`, as the interrupt would have ended it. A second
// interrupt ends the process at once; one that comes within
// kRepeatedInterruptWindow of the first is the same interrupt delivered
// twice (timeout(1) signals its program and then the program's group) and
// is let go.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"

namespace platform {

// Starts watching for interrupts. On the first one a watcher thread kills
// every running child (kill_running_children) and then calls `on_first` with
// the interrupt (the signal number; on Windows the console event); a second
// one, past kRepeatedInterruptWindow, ends the process at once by
// end_by_interrupt. Interrupts that were
// ignored when the process started (a run under nohup) stay ignored; so do
// the signals beyond SIGINT, SIGTERM and SIGHUP that are ignored or have a
// handler of the program's own at that moment.
// Call at most once, before any other thread exists: on POSIX SIGINT,
// SIGTERM and SIGHUP are blocked in the calling thread, every thread started
// later inherits that, and only the watcher takes them; the other signals
// get a handler that hands them on to the watcher, so that a test may still
// install its own for one. Children are started with no signal blocked and
// every handler at its default. `on_first` must not throw. Errors: the
// watcher cannot be set up; the signals are then left as they were.
Status watch_interrupts(std::function<void(int interrupt)> on_first);

// For a process whose forks each call watch_interrupts (a fork server):
// looks once at what every signal does and installs the handlers that hand
// signals on, so that each fork, which inherits them, only starts its
// watcher. Until a process watches, a signal handed on ends it as its
// default action would; the interrupts stay as they are. Call before any
// other thread exists, and instead of watch_interrupts in this process.
// Nothing on Windows, which has no fork.
void prepare_interrupt_watch();

// The first interrupt the watcher took (the value given to `on_first`), set
// before it kills the running children: a test that sees its product or its
// process end can tell that the run was interrupted under it. Empty until
// then, and in a process that does not watch.
std::optional<int> interrupt_taken() noexcept;

// The interrupt as reports name it, in the way crash causes are named: on
// POSIX "SIGTERM (termination request)", "SIGINT (interrupt)", "SIGHUP
// (hangup)", another signal by name and meaning or as "signal N"; on
// Windows the console event, "Ctrl-C", "Ctrl-Break", "the console closing",
// "a log-off", "a shut-down".
std::string describe_interrupt(int interrupt);

// How soon after the first interrupt a second one counts as the same one
// delivered twice rather than someone asking again. Far longer than the
// microseconds between two deliveries of one kill, far shorter than a person
// pressing Ctrl-C again.
inline constexpr std::chrono::milliseconds kRepeatedInterruptWindow{200};

// Ends the process as `interrupt` ends a process that does not watch for
// it: on POSIX the signal's default action is restored and the signal raised;
// on Windows the process ends with the status of a console Ctrl-C,
// STATUS_CONTROL_C_EXIT (0xC000013A). Nothing is flushed: callers flush first.
[[noreturn]] void end_by_interrupt(int interrupt);

// For a test helper that plays the terminal: from now on this process drops
// every interrupt sent to it (a handler that does nothing; the programs it
// starts get the default, as handlers do not pass to a started program).
void drop_interrupts();

// Interrupts every process of the caller's process group (POSIX, SIGINT) or
// console (Windows, CTRL_C_EVENT), as Ctrl-C typed at a terminal does. On
// POSIX that leaves out the programs that run_piped starts, each of which
// leads a group of its own; on Windows they share the console and get it.
// For the same test helper, after drop_interrupts. Errors: the system
// refuses (a Windows process without a console).
Status interrupt_own_group();

}  // namespace platform
