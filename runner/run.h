// The run flow behind test_main (declared in runner/test.h): command line,
// report set-up, selection and order, listing or dispatch, exit status.
#pragma once

#include "platform/requires_cxx20.h"

#include <span>
#include <string>
#include <vector>

#include "runner/env_lookup.h"
#include "runner/test.h"

namespace runner {

// test_main with the arguments already collected and the environment given
// explicitly; returns the exit status (0 or 101).
int run_tests_main(const std::vector<std::string>& args, std::span<const TestDescriptor> table,
                   const EnvLookup& env);

// Runs what the table asked (on_abandoned_exit) to be done before the
// process ends with tests still running, last added first, after flushing
// what was written: a handler may wait for a test to let go. Called by the
// run when it abandons tests, and by a test's own process when it is asked
// to end.
void run_abandoned_exit_handlers();

}  // namespace runner
