// Death tests: the statement runs in a fork of the test's process, whose
// ending and standard error the check then judges.
#include <regex>
#include <string>

#include "gtest/gtest.h"
#include "platform/forked_run.h"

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

std::string RunDeathTest(const char* statement_text, const std::function<void()>& statement,
                         const std::function<bool(int)>& ended_well, const std::string& pattern,
                         bool expect_death) {
  const auto run = platform::run_forked(statement);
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
