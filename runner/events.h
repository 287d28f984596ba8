// The events of a run or a listing, and the interface of everything that
// consumes them: the report format's writer, the log file, and any later
// recorder of the run.
//
// The runner's coordinating thread makes every call, in this order:
//   run:     begin_run, then per test test_started, at most one
//            test_running_long, a test_retried per failed attempt that runs
//            again, test_finished (in completion order), end_run;
//   listing: begin_listing, list_entry per selected test (table order),
//            end_listing.
// Each call returns the consumer's first write or flush error; the runner
// stops at the first error and prints "error: io error when listing tests: ...".
// Every event does nothing by default, so a consumer overrides only the
// events it records.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/error.h"
#include "runner/result.h"
#include "runner/test.h"

namespace runner {

using IoStatus = platform::Status;

// The seconds of the long-running notice.
inline constexpr int kTestRunningLongSeconds = 60;

class RunEvents {
 public:
  virtual ~RunEvents() = default;

  // Once, when a listing starts.
  virtual IoStatus begin_listing() { return {}; }
  // Once per selected test, in table order; kind_word is "test" or "benchmark".
  virtual IoStatus list_entry(const TestDescriptor& /*desc*/, std::string_view /*kind_word*/) {
    return {};
  }
  // Once, when the listing ends.
  virtual IoStatus end_listing(const ListTally& /*tally*/) { return {}; }

  // Once, before any test starts; the seed only for a shuffled run.
  virtual IoStatus begin_run(std::uint64_t /*test_count*/,
                             std::optional<std::uint64_t> /*shuffle_seed*/) {
    return {};
  }
  // Each time a test is handed to a worker.
  virtual IoStatus test_started(const TestDescriptor& /*desc*/) { return {}; }
  // After 60 seconds of running, multi-threaded runs only, at most once a test.
  virtual IoStatus test_running_long(const TestDescriptor& /*desc*/) { return {}; }
  // Each time a failed attempt of a test is put aside to run the test again
  // (TEST_RUNNER_RETRIES): `attempt` holds that attempt's outcome, output
  // and times, and its failed_attempts the ones before it. The test stays
  // in flight; its next attempt starts straight after. Never for an
  // ignored test, nor once the run is interrupted.
  virtual IoStatus test_retried(const CompletedTest& /*attempt*/) { return {}; }
  // Once per result, in arrival order; `before` is the tally as it stood
  // before this result.
  virtual IoStatus test_finished(const CompletedTest& /*test*/, const RunTally& /*before*/) {
    return {};
  }
  // Once, after the last result, with the final tally. The run, not the
  // consumer, decides the exit status (RunTally::succeeded).
  virtual IoStatus end_run(const RunTally& /*tally*/) { return {}; }
};

}  // namespace runner
