// Judging a finished test against its expected failure and time limit.
#include "runner/judge.h"

#include "runner/failure.h"

namespace runner {
namespace {

Outcome failed_with(std::string message) {
  return Outcome{Outcome::kFailedMsg, std::move(message)};
}

// The position is added only when the descriptor has a source file: "src/a.cc", 12 and 5 give " at
// src/a.cc:12:5", and an empty name leaves the bare sentence.
std::string no_failure_message(const TestDescriptor& desc) {
  std::string text = "test did not panic as expected";
  if (!desc.source_file.empty()) {
    text += " at ";
    text += desc.source_file;
    text += ':';
    text += std::to_string(desc.start_line);
    text += ':';
    text += std::to_string(desc.start_col);
  }
  return text;
}

}  // namespace

Outcome judge(const TestDescriptor& desc, const TestEnd& end) {
  // Comes before the switch so that a skip is neither a failure under kNo nor the failure that
  // kYes waits for.
  if (end.kind == TestEnd::kSkipped) return Outcome{Outcome::kIgnored, end.text};
  const bool returned = end.kind == TestEnd::kReturned;
  switch (desc.should_fail) {
    case ShouldFail::kNo:
      return Outcome{returned ? Outcome::kOk : Outcome::kFailed, {}};
    case ShouldFail::kYes:
      // A default Outcome is ok with no message; any failure will do here, text or not.
      return returned ? failed_with(no_failure_message(desc)) : Outcome{};
    case ShouldFail::kYesWithText:
      break;
  }
  if (returned) return failed_with(no_failure_message(desc));
  // Must precede the substring search: an empty expected text is found in any string, so a failure
  // without text would otherwise pass.
  if (end.kind == TestEnd::kOtherFailure) {
    return failed_with("expected panic with string value,\n found non-string value: `" +
                       end.type_name + "`\n     expected substring: " + quoted(desc.expected_text));
  }
  // The match is case-sensitive and may start anywhere: "oo" is found in "boom", "Boom" is not.
  if (end.text.find(desc.expected_text) != std::string::npos) return Outcome{};
  return failed_with("panic did not contain expected string\n      panic message: " +
                     quoted(end.text) + "\n expected substring: " + quoted(desc.expected_text));
}

Outcome apply_time_limit(Outcome outcome, const TestDescriptor& desc,
                         const std::optional<TimeOptions>& time,
                         std::optional<std::chrono::nanoseconds> exec_time) {
  if (outcome.kind != Outcome::kOk || !time || !time->error_on_excess || !exec_time) return outcome;
  // Reaching the critical time is already too slow: with 1000 ms, a run of 1000 ms fails and one
  // of 999 ms stays ok.
  if (*exec_time >= time->for_kind(desc.kind).critical) return Outcome{Outcome::kTimeFailed, {}};
  return outcome;
}

}  // namespace runner
