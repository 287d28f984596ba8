// Entry point of primer_first_run: the registered scenarios go to the runner,
// which parses the command line, runs them and sets the exit status. A bad
// hook time limit stops the run first, the way the runner's own settings do,
// rather than failing every scenario.
#include <string>

#include "platform/stdio.h"
#include "runner/test.h"
#include "tests/primer_first_run/hook_limits.h"

int main(int argc, char** argv) {
  if (const auto& limit = primer::hook_time_limit(); !limit) {
    (void)platform::write_stderr("error: " + limit.error().message() + "\n");
    return runner::kFailureExitStatus;
  }
  return runner::test_main(argc, argv, runner::registered_tests());
}
