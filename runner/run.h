// The run flow behind test_main (declared in runner/test.h): command line,
// report set-up, selection and order, listing or dispatch, exit status.
//
// The run owns its state and hands it down: run_tests_main reads the
// settings once, makes the run's board of tests in flight (runner/board.h)
// and its consumers of events, and hands each to the steps that use them
// (the dispatcher, the workers through their jobs, the crash recorder).
// Nothing below finds them on its own.
#pragma once

#include "platform/requires_cxx20.h"

#include <span>
#include <string>
#include <vector>

#include "runner/env_lookup.h"
#include "runner/test.h"

namespace runner {

class RunEvents;

// test_main with the arguments already collected and the environment given
// explicitly; returns the exit status (0 or 101). `extra_events`, when
// given, is told every event of a run after the run's own consumers (a
// report file a front end writes in a layout of its own, say); a listing
// and a test's own process never reach it. It must outlive the call.
int run_tests_main(const std::vector<std::string>& args, std::span<const TestDescriptor> table,
                   const EnvLookup& env, RunEvents* extra_events = nullptr);

}  // namespace runner
