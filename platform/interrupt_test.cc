// The interrupt watcher as a process meets it: which signals reach the
// run's reaction, and which stay with the program.
#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/crash.h"

namespace platform {
namespace {

// The reaction of the runs below: names the interrupt and ends the process.
[[maybe_unused]] void say_and_end(int interrupt) {
  crash_write(crash_stderr(), "interrupt " + std::to_string(interrupt) + "\n");
  std::_Exit(9);
}

}  // namespace
}  // namespace platform

#ifdef _WIN32
#include "platform/interrupt_test_win32.inc"
#else
#include "platform/interrupt_test_posix.inc"
#endif
