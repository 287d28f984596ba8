// Leaving the caller's session: a copy of the process that carries on in the
// background after the caller has ended.
//
// Only the fake product uses it, to play a product that leaves a process
// behind which its starter cannot reach through its process group and whose
// work goes on while the suite cleans up.
#pragma once

#include "platform/error.h"

namespace platform {

// Forks the calling process. The copy leads a new session (and so a process
// group of its own) and has its standard streams on the null device, so that
// nobody reading the caller's pipes waits for it. Returns true in the copy and
// false in the caller. Call it only while the process has a single thread.
// Fails with the system's error, or kind Unsupported on Windows.
Result<bool> fork_detached();

}  // namespace platform
