// Death tests: the statement runs in a process of its own, whose ending and
// standard error the check then judges. By default ("fast") that process is
// a fork of the test's process; where a process cannot be forked (Windows),
// and with --gtest_death_test_style=threadsafe, it is the test executable
// started anew to run the test alone, as GoogleTest does it: the new
// process runs the test's code up to the same death test (by its place
// among the test's death tests), runs the statement there and ends.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "gtest/gtest.h"
#include "gtest/src/front_end.h"
#include "platform/env.h"
#include "platform/forked_run.h"
#include "platform/process.h"

namespace testing {

// The statuses are given as a POSIX wait status: exit code in bits 8-15,
// or the ending signal in the low 7 bits.
bool ExitedWithCode::operator()(int exit_status) const {
  return (exit_status & 0x7f) == 0 && ((exit_status >> 8) & 0xff) == exit_code_;
}
bool KilledBySignal::operator()(int exit_status) const {
  return (exit_status & 0x7f) != 0 && (exit_status & 0x7f) == signum_;
}

namespace internal {
namespace {

// The death test's statement in the test executable started anew with
// GoogleTest's internal flag: the test's full name as the filter and the
// death test's index.
platform::Result<platform::ForkedRun> run_in_new_process(int index) {
  const TestRecord* record = current_record();
  if (!record) {
    return platform::Error::custom(platform::ErrorKind::InvalidInput,
                                   "a death test runs only inside a test");
  }
  auto exe = platform::current_exe_path();
  if (!exe.ok()) return exe.error();
  const std::vector<std::string> argv = {
      exe.value(), "--gtest_filter=" + record->full_name,
      "--gtest_internal_run_death_test=" + std::to_string(index)};
  auto run = platform::run_piped(argv, platform::env_snapshot(), "");
  if (!run.ok()) return run.error();
  return platform::ForkedRun{run.value().status, run.value().err.str()};
}

}  // namespace

std::string RunDeathTest(const char* statement_text, const std::function<void()>& statement,
                         const std::function<bool(int)>& ended_well, const std::string& pattern,
                         bool expect_death) {
  const int index = next_death_test_index();
  if (const std::optional<int> target = death_test_to_run()) {
    // In the process started for one death test: the others of the test
    // are the first process's to judge.
    if (index != *target) return {};
    statement();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
  }
  auto run = flags().death_test_style == "threadsafe" ? run_in_new_process(index)
                                                      : platform::run_forked(statement);
  if (!run.ok() && run.error().kind() == platform::ErrorKind::Unsupported) {
    run = run_in_new_process(index);
  }
  if (!run.ok()) {
    return std::string("Death test: ") + statement_text +
           "\n  could not run: " + run.error().render();
  }
  const platform::ExitStatus& status = run.value().status;
  const int wait_status =
      status.code ? static_cast<int>((*status.code & 0xff) << 8) : (status.signal & 0x7f);
  const bool died = !status.code || *status.code != 0;
  std::string result;
  if (expect_death ? !died : !ended_well(wait_status)) {
    result = std::string("Death test: ") + statement_text + "\n    Result: ";
    if (!died) {
      result += "failed to die.";
    } else if (status.code) {
      result += "died but not with expected exit code:\n            Exited with exit status " +
                std::to_string(*status.code);
    } else {
      result += "died but not with expected exit code:\n            Terminated by signal " +
                std::to_string(status.signal);
    }
  } else {
    bool matched = pattern.empty();
    if (!matched) {
      try {
        matched =
            std::regex_search(run.value().stderr_bytes, std::regex(pattern, std::regex::extended));
      } catch (const std::regex_error&) {
        matched = run.value().stderr_bytes.find(pattern) != std::string::npos;
      }
    }
    if (matched) return {};
    result = std::string("Death test: ") + statement_text +
             "\n    Result: died but not with expected error.\n  Expected: " + pattern;
  }
  result += "\nActual msg:\n[  DEATH   ] " + run.value().stderr_bytes;
  return result;
}

}  // namespace internal
}  // namespace testing
