// Running the selected tests: one named worker thread per test, at most the
// worker count at once, output captured per test, outcomes judged, and every
// step passed to the run's events from the calling (coordinating) thread.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/thread.h"
#include "runner/board.h"
#include "runner/events.h"
#include "runner/execute.h"
#include "runner/interruption.h"
#include "runner/options.h"
#include "runner/result.h"
#include "runner/test.h"

namespace runner {

struct DispatchConfig {
  std::uint64_t workers = 1;  // at least 1
  bool capture = true;        // false with --no-capture
  bool run_tests = true;      // false: every test is reported ignored without running
  bool run_benchmarks = false;
  bool fail_fast = false;
  // How many more times a failed test runs before it counts as failed
  // (TEST_RUNNER_RETRIES): each attempt on a new thread of its own (and,
  // through `execute`, in a new process in process mode). A test that passes
  // on one is reported passed with its failed attempts; fail fast and the
  // run's tallies see only that final result. No retry once the run is
  // interrupted. A test whose thread never ends is never reported, so never
  // retried.
  std::uint64_t retries = 0;
  // Whether a passing test's output stays in the tally for the end of the
  // run (--show-output, whose reports show it). Otherwise it is let go at
  // the test's result, so a run of passing tests holds no more than the
  // tests in flight.
  bool keep_passing_output = false;
  std::optional<TimeOptions> time;  // execution times measured when present
  // How long a test runs before test_running_long (multi-threaded runs only).
  std::chrono::milliseconds long_running_limit = std::chrono::seconds(kTestRunningLongSeconds);
  // Starts a test's worker thread named `name` running `body`. Empty means
  // platform::spawn_thread with the default stack size; tests put in their own
  // to see how dispatch meets an error (kind "WouldBlock": the test then runs
  // on the calling thread).
  std::function<platform::Result<platform::Thread>(std::string name, std::function<void()> body)>
      spawn;
  // Runs one test on its worker thread; empty means execute_test, in this
  // process. Copied into every worker, which may outlive the dispatcher.
  std::function<CompletedTest(const TestJob&)> execute;
  // When set, an interrupt recorded there stops the run: no test starts
  // after it, and the tests in flight are abandoned as with fail fast.
  Interruption* interruption = nullptr;
};

struct DispatchResult {
  // The first report error; the run stops there.
  platform::Status io;
  // Set when the run cannot go on: a worker thread could not be created for a
  // reason other than "would block". The message is for a failure notice.
  std::optional<std::string> fatal_message;
  // True when fail fast or an interrupt stopped the run with tests still running: their
  // threads are abandoned and the process must end without waiting for them.
  bool abandoned_tests = false;
  // True when an interrupt stopped the run.
  bool interrupted = false;
};

// Runs `tests` in order, handing every step to `events` (the run's fan-out):
// test_started, test_running_long, and for each result test_finished with the
// tally before the result, after which the result is folded into `tally`.
// The first error from `events` stops the run. Does not call begin_run or
// end_run. With `config.capture`, the caller has installed the stream
// capture (install_stream_capture) before any test thread starts.
//
// `board` is the run's board, fresh (runner/board.h): the dispatcher lays
// `tests` out on it and keeps every test's state there, each test's worker
// sharing it (an abandoned worker keeps it alive), so that the crash
// recorder reading it knows which tests are in flight and which of them had
// already finished.
DispatchResult dispatch_tests(const std::vector<TestDescriptor>& tests,
                              const DispatchConfig& config, const std::shared_ptr<Board>& board,
                              RunEvents& events, RunTally& tally);

}  // namespace runner
