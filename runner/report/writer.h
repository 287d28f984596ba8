// The interface every report format implements, and the tallies it prints from.
//
// The runner's coordinating thread makes every call, in this order:
//   run:     begin_run, then per test test_started, at most one
//            test_running_long, test_finished (in completion order), end_run;
//   listing: begin_listing, list_entry per selected test (table order),
//            end_listing.
// Each call returns the sink's first write or flush error; the runner stops at
// the first error and prints "error: io error when listing tests: ...".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "runner/options.h"
#include "runner/test.h"

namespace runner {

// How a finished test ended, as the report sees it.
struct Outcome {
  enum Kind { kOk, kFailed, kFailedMsg, kIgnored, kBench, kTimeFailed };
  Kind kind = kOk;
  std::string message;  // with kFailedMsg; the benchmark summary with kBench

  bool is_failure() const { return kind == kFailed || kind == kFailedMsg || kind == kTimeFailed; }
};

// What a worker sends to the coordinator when a test ends.
struct CompletedTest {
  std::size_t id = 0;  // position in the run's selection
  const TestDescriptor* desc = nullptr;
  Outcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;  // only with time options
  std::string stdout_bytes;                           // captured output, empty without capture
};

// Counts and result lists of a run, kept by the coordinator.
struct RunTally {
  using Entry = std::pair<const TestDescriptor*, std::string>;  // descriptor, captured output

  std::uint64_t total = 0;
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  std::uint64_t ignored = 0;
  std::uint64_t filtered_out = 0;
  std::uint64_t measured = 0;
  std::vector<Entry> successes;
  std::vector<Entry> failures;
  std::vector<Entry> time_failures;
  std::vector<Entry> ignores;
  std::chrono::nanoseconds elapsed{0};
  bool show_output = false;

  // Folds one result in (after the writer's test_finished saw the old tally),
  // keeping its captured output: pass it by move not to hold that twice.
  void add(CompletedTest test);
};

struct ListTally {
  std::uint64_t tests = 0;
  std::uint64_t benchmarks = 0;
  std::uint64_t ignored = 0;
};

using IoStatus = platform::Status;

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;

  virtual IoStatus begin_listing() = 0;
  // kind_word is "test" or "benchmark".
  virtual IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) = 0;
  virtual IoStatus end_listing(const ListTally& tally) = 0;

  virtual IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) = 0;
  virtual IoStatus test_started(const TestDescriptor& desc) = 0;
  // After 60 seconds of running, multi-threaded runs only, at most once a test.
  virtual IoStatus test_running_long(const TestDescriptor& desc) = 0;
  // `before` is the tally as it stood before this result.
  virtual IoStatus test_finished(const CompletedTest& test, const RunTally& before) = 0;
  // Writes the summary; `*success` is set to whether no test failed.
  virtual IoStatus end_run(const RunTally& tally, bool* success) = 0;
};

// The seconds of the long-running notice.
inline constexpr int kTestRunningLongSeconds = 60;

}  // namespace runner
