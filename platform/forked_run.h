// Running a piece of the current program in a copy of the process: a fork
// whose standard error is piped back, for checks that a statement ends the
// process (the GoogleTest front end's death tests), and a plain fork as a
// test of forking code makes one.
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/process.h"

namespace platform {

// How the copy ended and what it wrote to its standard error.
struct ForkedRun {
  ExitStatus status;
  std::string stderr_bytes;
};

// Forks the process; the copy runs `fn` with its standard error on a pipe
// and its standard output on the null device, and exits with status 0 if
// `fn` returns. Only the calling thread exists in the copy, as fork gives
// it. Fails where processes cannot be forked (Windows): "fork: not
// supported on this platform".
Result<ForkedRun> run_forked(const std::function<void()>& fn);

// Forks the process; the copy runs `fn` with every descriptor as the caller
// has it and exits with status 0 if `fn` returns, and the caller waits for
// it: what a test does when it forks a child of its own that never execs,
// for the tables that check the run is not disturbed by such a child. Fails
// as run_forked does, or with the error of the wait.
Result<ExitStatus> fork_and_wait(const std::function<void()>& fn);

}  // namespace platform
