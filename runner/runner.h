// The runner's one header for a test table: test registration and the entry
// point (test.h) and the checks that fail a test (failure.h).
//
//   #include "runner/runner.h"
//
//   RUNNER_TEST(adds_numbers) { RUNNER_ASSERT(1 + 1 == 2); }
//
//   int main(int argc, char** argv) {
//     return runner::test_main(argc, argv, runner::registered_tests());
//   }
#pragma once

#include "platform/requires_cxx20.h"

#include "runner/failure.h"
#include "runner/test.h"
