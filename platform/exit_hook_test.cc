#include "platform/exit_hook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Writes the cause and ends the process with 7, whatever the exit asked.
void say_and_end(const CrashCause& cause) noexcept {
  crash_write(crash_stderr(), std::string("exit hook: ") + cause.text + "\n");
  std::_Exit(7);
}

void exit_with_hook(int status) {
  if (!install_exit_hook(say_and_end)) return;
  std::exit(status);
}

void exit_without_hook() {
  if (!install_exit_hook(say_and_end)) return;
  (void)install_exit_hook(nullptr);
  std::exit(3);
}

TEST(ExitHookDeathTest, TheHookSeesAnExitAndMayEndTheProcessItself) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The status, where the system tells it, is checked beside the POSIX side.
  EXPECT_EXIT(exit_with_hook(3), ::testing::ExitedWithCode(7), "exit hook: exit\\(");
}

TEST(ExitHookDeathTest, AnExitWithTheHookTakenAwayGoesOnAsUsual) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_without_hook(), ::testing::ExitedWithCode(3), "^$");
}

}  // namespace
}  // namespace platform

#ifdef _WIN32
#include "platform/exit_hook_test_win32.inc"
#else
#include "platform/exit_hook_test_posix.inc"
#endif
