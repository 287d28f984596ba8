/*
 * Checks both steps that settle a test's outcome: first how its ending compares with the failure
 * it expected, then whether an ok outcome survives the time limit. Descriptors and endings are
 * built by hand, so no test function is run and no clock is read. Messages are compared whole,
 * which pins their line breaks, indentation and quoting; a change to the wording in the judge has
 * to be made here too.
 */
#include "runner/judge.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

using std::chrono::milliseconds;

// One row: what the test expected, how it ended, and the kind and exact message that must come
// out. An `end` written as {} is a plain return, since kReturned is the default kind.
struct JudgeCase {
  const char* label;
  ShouldFail should_fail;
  const char* expected_text;
  TestEnd end;
  Outcome::Kind kind;
  const char* message;
};

TEST(JudgeTest, OutcomeByExpectedFailureAndHowTheTestEnded) {
  // Rows go by expectation: none, any failure, then a failure with a given text. The last group
  // holds the edge cases: an empty required text is met by an empty failure text, and a difference
  // in case alone ("Boom" against "boom") is a miss.
  const JudgeCase cases[] = {
      {"plain pass", ShouldFail::kNo, "", {}, Outcome::kOk, ""},
      {"plain failure",
       ShouldFail::kNo,
       "",
       {TestEnd::kTextFailure, "boom", {}},
       Outcome::kFailed,
       ""},
      {"plain non-text",
       ShouldFail::kNo,
       "",
       {TestEnd::kOtherFailure, {}, "int"},
       Outcome::kFailed,
       ""},
      {"expected, passed",
       ShouldFail::kYes,
       "",
       {},
       Outcome::kFailedMsg,
       "test did not panic as expected at src/a.cc:12:5"},
      {"expected, failed",
       ShouldFail::kYes,
       "",
       {TestEnd::kTextFailure, "x", {}},
       Outcome::kOk,
       ""},
      {"expected, non-text",
       ShouldFail::kYes,
       "",
       {TestEnd::kOtherFailure, {}, "int"},
       Outcome::kOk,
       ""},
      {"text, passed",
       ShouldFail::kYesWithText,
       "boom",
       {},
       Outcome::kFailedMsg,
       "test did not panic as expected at src/a.cc:12:5"},
      {"text, contains",
       ShouldFail::kYesWithText,
       "oo",
       {TestEnd::kTextFailure, "boom", {}},
       Outcome::kOk,
       ""},
      {"text, empty required",
       ShouldFail::kYesWithText,
       "",
       {TestEnd::kTextFailure, "", {}},
       Outcome::kOk,
       ""},
      {"text, lacks",
       ShouldFail::kYesWithText,
       "Boom",
       {TestEnd::kTextFailure, "a \"boom\"\n", {}},
       Outcome::kFailedMsg,
       "panic did not contain expected string\n      panic message: \"a \\\"boom\\\"\\n\"\n"
       " expected substring: \"Boom\""},
      {"text, non-text",
       ShouldFail::kYesWithText,
       "boom",
       {TestEnd::kOtherFailure, {}, "Payload"},
       Outcome::kFailedMsg,
       "expected panic with string value,\n found non-string value: `Payload`\n"
       "     expected substring: \"boom\""},
  };
  for (const JudgeCase& c : cases) {
    // Names the row in a failure's output, as the expectations below are shared by all rows.
    SCOPED_TRACE(c.label);
    TestDescriptor desc;
    // This position is the source of "src/a.cc:12:5" in the messages for tests that returned
    // although a failure was expected.
    desc.source_file = "src/a.cc";
    desc.start_line = 12;
    desc.start_col = 5;
    desc.should_fail = c.should_fail;
    desc.expected_text = c.expected_text;
    const Outcome outcome = judge(desc, c.end);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.message, c.message);
  }
}

// A test that skips itself is ignored with its reason, whatever it expected.
TEST(JudgeTest, SkippedTestIsIgnoredWithItsReason) {
  for (const ShouldFail should_fail :
       {ShouldFail::kNo, ShouldFail::kYes, ShouldFail::kYesWithText}) {
    TestDescriptor desc;
    desc.should_fail = should_fail;
    desc.expected_text = "boom";
    // The reason does not contain "boom", so judging the expectation first would give a failure
    // under kYesWithText, and an ok under kYes.
    const Outcome outcome = judge(desc, TestEnd{TestEnd::kSkipped, "no network", {}});
    EXPECT_EQ(outcome.kind, Outcome::kIgnored);
    EXPECT_EQ(outcome.message, "no network");
  }
}

TEST(JudgeTest, NoFailureMessageHasNoPositionWithoutASourceFile) {
  // The source file is left empty, which drops the line and column as well.
  TestDescriptor desc;
  desc.should_fail = ShouldFail::kYes;
  EXPECT_EQ(judge(desc, {}).message, "test did not panic as expected");
}

TEST(JudgeTest, TimeLimitFailsOnlyOkOutcomesAtOrAboveTheCriticalTime) {
  TimeOptions errors;
  errors.error_on_excess = true;
  // Keeps the default for error_on_excess, so going over the limit must not change the outcome.
  TimeOptions reports_only;
  TestDescriptor integration;
  integration.kind = TestKind::kIntegration;  // critical 1000 ms
  struct Case {
    Outcome::Kind in;
    // Null stands for a run without time options; the loop turns it into an empty optional.
    const TimeOptions* time;
    std::optional<std::chrono::nanoseconds> exec;
    Outcome::Kind out;
  } const cases[] = {
      {Outcome::kOk, &errors, milliseconds(1000), Outcome::kTimeFailed},
      {Outcome::kOk, &errors, milliseconds(999), Outcome::kOk},
      {Outcome::kOk, &errors, milliseconds(5000), Outcome::kTimeFailed},
      {Outcome::kOk, &reports_only, milliseconds(5000), Outcome::kOk},
      {Outcome::kOk, nullptr, milliseconds(5000), Outcome::kOk},
      {Outcome::kOk, &errors, std::nullopt, Outcome::kOk},
      {Outcome::kFailed, &errors, milliseconds(5000), Outcome::kFailed},
      {Outcome::kIgnored, &errors, milliseconds(5000), Outcome::kIgnored},
  };
  for (const Case& c : cases) {
    const std::optional<TimeOptions> time =
        c.time ? std::optional<TimeOptions>(*c.time) : std::nullopt;
    EXPECT_EQ(apply_time_limit(Outcome{c.in, {}}, integration, time, c.exec).kind, c.out);
  }
  TestDescriptor unit;  // critical 100 ms
  // 100 ms would pass under the integration limit, so this failure shows that the limit follows
  // the test's kind.
  EXPECT_EQ(apply_time_limit(Outcome{}, unit, errors, milliseconds(100)).kind,
            Outcome::kTimeFailed);
}

}  // namespace
}  // namespace runner
