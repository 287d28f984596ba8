// What the table asked to be done before the process ends with tests still
// running (on_abandoned_exit, declared in runner/test.h).
//
// Below the run flow and process isolation, which both end processes that
// way: the run when it abandons tests (fail fast, an interrupt), a test's
// own process when it is asked to end.
#pragma once

#include "platform/requires_cxx20.h"

namespace runner {

// Runs the handlers that on_abandoned_exit added, last added first, after
// flushing what was written: a handler may wait for a test to let go.
void run_abandoned_exit_handlers();

}  // namespace runner
