// The result model of a run: how a test ended, what the coordinator receives
// when it ends, and the tallies of a run and of a listing.
//
// These are the runner's own facts, independent of any report format: the
// dispatcher judges and folds them, the run decides its exit status from
// them, and every consumer of the run's events (runner/events.h) reads them.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/captured_output.h"
#include "runner/test.h"

namespace runner {

// How a finished test ended.
struct Outcome {
  enum Kind { kOk, kFailed, kFailedMsg, kIgnored, kBench, kTimeFailed };
  Kind kind = kOk;
  // with kFailedMsg; the benchmark summary with kBench; with kIgnored, the
  // reason a test gave when it skipped itself at run time (empty: none)
  std::string message;

  bool is_failure() const { return kind == kFailed || kind == kFailedMsg || kind == kTimeFailed; }
};

// An attempt of a test that failed and was run again (TEST_RUNNER_RETRIES):
// how it ended and what it printed, for the reports that record it.
struct FailedAttempt {
  Outcome outcome;
  CapturedOutput output;
  std::optional<std::chrono::nanoseconds> exec_time;  // only with time options
  std::chrono::nanoseconds run_time{0};
};

// What a worker sends to the coordinator when a test ends.
struct CompletedTest {
  std::size_t id = 0;  // position in the run's selection
  const TestDescriptor* desc = nullptr;
  Outcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;  // only with time options
  CapturedOutput stdout_bytes;                        // captured output, empty without capture
  // How long the test took as its worker (or, for a test cut short, the
  // coordinator) measured it, whatever the time options.
  std::chrono::nanoseconds run_time{0};
  // The attempts before this one, oldest first, each of which failed and
  // was run again; empty unless the run retries failed tests. The
  // dispatcher fills it in before the result is reported.
  std::vector<FailedAttempt> failed_attempts{};
  // How many attempts the test had at most: 1 + TEST_RUNNER_RETRIES.
  std::uint64_t max_attempts = 1;

  // This result's attempt, counted from 1.
  std::uint64_t attempt() const { return failed_attempts.size() + 1; }
  // Passed after failing: the reports mark it flaky.
  bool flaky() const { return outcome.kind == Outcome::kOk && !failed_attempts.empty(); }
};

// The reason the reports show for an ignored test: the one it gave when it
// skipped itself at run time, else its descriptor's ignore message.
std::optional<std::string_view> ignore_reason(const CompletedTest& test);

// Counts and result lists of a run, kept by the coordinator.
struct RunTally {
  // One result kept for the end of the run.
  struct Entry {
    const TestDescriptor* desc = nullptr;
    CapturedOutput output;  // captured output, shared with the result it came from
    std::optional<std::string> message =
        std::nullopt;  // the failure message of a kFailedMsg result
  };

  std::uint64_t total = 0;
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  std::uint64_t ignored = 0;
  std::uint64_t filtered_out = 0;
  std::uint64_t measured = 0;
  // Passed tests that had failed before (CompletedTest::flaky); only ever
  // above 0 when the run retries failed tests.
  std::uint64_t flaky = 0;
  std::vector<Entry> successes;
  std::vector<Entry> failures;  // kFailed and kFailedMsg
  std::vector<Entry> time_failures;
  std::vector<Entry> ignores;
  std::chrono::nanoseconds elapsed{0};
  // Stopped by an interrupt: the tests not reported never ran to an end.
  bool interrupted = false;
  // Why the run stopped before it started every test, when it did: "the run
  // was interrupted by SIGTERM (termination request)", "the run stopped at
  // the first failure (fail fast)".
  std::optional<std::string> cut_short_by;

  // Folds one result in (after every consumer's test_finished saw the old
  // tally), keeping a share of its captured output. A benchmark is counted
  // as measured and kept in no list.
  void add(CompletedTest test);

  // Whether the run succeeded: no failed result and no interrupt. Ignored
  // tests and a run that selected nothing count as success. The run's exit
  // status and every format's verdict word come from here.
  bool succeeded() const { return failed == 0 && !interrupted; }
};

// The counts of a listing.
struct ListTally {
  std::uint64_t tests = 0;
  std::uint64_t benchmarks = 0;
  std::uint64_t ignored = 0;  // listed tests marked ignored
};

}  // namespace runner
