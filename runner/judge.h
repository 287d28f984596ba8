// Judging a finished test: from how its function ended and what the test
// expected, to the outcome that the report shows.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <optional>
#include <string>

#include "runner/options.h"
#include "runner/result.h"
#include "runner/test.h"

namespace runner {

// How a test function ended.
struct TestEnd {
  enum Kind {
    kReturned,      // returned success
    kTextFailure,   // a failed check, a returned failure message, or a std::exception
    kOtherFailure,  // an exception that carries no text (throw 42;)
    kSkipped,       // the test decided to skip itself (runner::skip_test)
  };
  Kind kind = kReturned;
  std::string text;       // the payload, with kTextFailure; the reason, with kSkipped
  std::string type_name;  // the exception's (demangled) type, with kOtherFailure
};

// The outcome by the test's expected failure: ok or failed, or failed with
// the message that explains why an expected failure did not count. A test
// that skipped itself is ignored, with its reason, whatever it expected.
Outcome judge(const TestDescriptor& desc, const TestEnd& end);

// An ok outcome becomes failed by time limit when `time` asks for errors on
// excess and `exec_time` reached the critical time of the test's kind. Any
// other outcome is returned unchanged.
Outcome apply_time_limit(Outcome outcome, const TestDescriptor& desc,
                         const std::optional<TimeOptions>& time,
                         std::optional<std::chrono::nanoseconds> exec_time);

}  // namespace runner
