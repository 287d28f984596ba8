// Entry point of primer_first_run: the registered scenarios go to the runner,
// which parses the command line, runs them and sets the exit status.
#include "runner/test.h"

int main(int argc, char** argv) {
  return runner::test_main(argc, argv, runner::registered_tests());
}
