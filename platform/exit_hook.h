// Exits that code other than the runner makes while the run's report is
// still open: exit() (and so a return from main) and quick_exit().
//
// Neither is a signal, so the crash handler (platform/crash.h) never sees
// them, and they end the process with whatever status the caller chose: a
// test calling exit(0) after another test failed would end the run with
// status 0, its report cut off. The hook set here runs when either starts,
// on the calling thread and before every exit handler and static destructor
// registered earlier, so that the run can finish its report and end the
// process with the status the report gives. _exit() and _Exit() run no
// handler: they stay out of reach.
#pragma once

#include "platform/crash.h"
#include "platform/error.h"

namespace platform {

// Called with the exit's cause: "exit(3)" (POSIX with glibc, which hands the
// status to the handler), "exit()" where the status is not told, or
// "quick_exit()" (POSIX; Windows' C runtime has none). It may end the process itself (std::_Exit);
// when it returns, the exit goes on as usual.
using ExitHook = void (*)(const CrashCause& cause) noexcept;

// Makes `hook` the process's exit hook; nullptr takes it away. It is called
// only in the process that set it: a fork of it (a test's own fork) exits as
// usual. The first call registers with the C runtime, once for the life of
// the process, since a registration cannot be taken back; call it when the
// static objects that the hook uses exist. Errors: the runtime refuses the
// registration (it has no room left).
Status install_exit_hook(ExitHook hook);

}  // namespace platform
