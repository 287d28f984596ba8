// The run's timeline as a Chrome Trace Event file (TEST_RUNNER_TRACE_FILE),
// for Perfetto, chrome://tracing or speedscope to draw.
//
// A consumer of the run's events beside the console's writer. Each test is
// one complete slice ("ph": "X") from the moment it was handed to a worker
// to its result, with its outcome (and a failure's message) in its args, on
// the track of the worker slot it ran in: a test takes the lowest slot that
// no test in flight holds, so there are as many tracks as tests ever ran at
// once, one per worker. Times are microseconds from the run's start.
//
//   {"displayTimeUnit":"ms","traceEvents":[
//   {"name":"thread_name","ph":"M","pid":1,"tid":1,"args":{"name":"worker 1"}},
//   {"name":"a","cat":"test","ph":"X","ts":12,"dur":3400,"pid":1,"tid":1,
//    "args":{"outcome":"ok"}},
//   ...
//   {"name":"process_name","ph":"M","pid":1,"tid":1,"args":{"name":"test run"}}]}
//
// Like XML_OUTPUT_FILE the document is written whole to "{path}.tmp" and
// renamed to the path when the run ends, after an interrupt too (the run
// reports the tests it cut short first); when the process crashes the crash
// recorder writes the ending rendered ahead, where the tests in flight end
// failed with the crash's message at the time of the last event, a global
// instant event "crash: {cause}" marks it, and renames it. A test run again
// after failing (TEST_RUNNER_RETRIES) has a slice per attempt.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/crash.h"
#include "runner/events.h"
#include "runner/report/ending.h"
#include "runner/report/growing_text.h"

namespace runner {

class TraceFile final : public RunEvents, public CrashEndingSource {
 public:
  using Clock = std::chrono::steady_clock;

  // Creates "{path}.tmp", or opens the device or FIFO at `path`, as
  // XmlOutputFile does; the same errors. `now` is the clock, a test's own
  // in tests.
  static platform::Result<std::unique_ptr<TraceFile>> create(
      const std::string& path, std::function<Clock::time_point()> now = &Clock::now);

  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  // Ends the failed attempt's slice and starts the next attempt's on the
  // same track; every slice of a test run again has its "attempt" in args.
  IoStatus test_retried(const CompletedTest& attempt) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  // Writes the document and renames the file to its path. Errors: the
  // file's write, close or rename error.
  IoStatus end_run(const RunTally& tally) override;

  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

  // The file, for the crash recorder to finish.
  platform::ReportFile& file() { return *file_; }

 private:
  TraceFile(std::unique_ptr<platform::ReportFile> file, std::function<Clock::time_point()> now);

  struct InFlight {
    const TestDescriptor* desc;
    std::size_t track;
    Clock::time_point start;
  };

  std::int64_t micros(Clock::time_point at) const;
  // The slice of a test that ran from `flight.start` to `end`; `attempt`
  // is in its args unless 0.
  std::string slice(const InFlight& flight, Clock::time_point end, const Outcome& outcome,
                    std::uint64_t attempt = 0) const;
  std::vector<InFlight>::iterator find(const TestDescriptor* desc);

  std::unique_ptr<platform::ReportFile> file_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_{};
  // Every event so far, each followed by ",\n"; the crash ending shares it.
  GrowingText events_;
  std::vector<InFlight> in_flight_;
  std::vector<bool> track_busy_;
};

}  // namespace runner
