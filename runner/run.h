// The run flow behind test_main (declared in runner/test.h): command line,
// report set-up, selection and order, listing or dispatch, exit status.
#pragma once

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

}  // namespace runner
