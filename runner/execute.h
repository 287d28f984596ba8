// Running one test on the calling thread: capture, timing, the call itself,
// judging. The dispatcher calls it on each test's worker thread (or on the
// coordinating thread when no thread could be started).
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "runner/board.h"
#include "runner/options.h"
#include "runner/result.h"
#include "runner/test.h"

namespace runner {

// Everything one test run needs, copied, so that a worker that outlives the
// dispatcher (an abandoned test) depends on nothing the dispatcher owned.
struct TestJob {
  std::size_t id = 0;
  TestDescriptor desc;
  bool capture = true;
  std::optional<TimeOptions> time;
  bool measure_benchmark = false;  // a benchmark is measured, not run once
  // The run's board, where `id` is the test's slot: the capture buffer is
  // listed there while the test runs. None in a test's own process, which
  // has no crash recorder to read it.
  std::shared_ptr<Board> board;
};

// Runs the test in the calling thread's test context (runner/test_context.h),
// which the worker has installed for the test's whole time on the thread;
// a caller that has not gets one for the call. With capture, everything the
// thread prints during the call goes into a fresh buffer of its own; the
// function is called, failures of any kind caught, the outcome judged. The
// result's `desc` is left null for the dispatcher to point at its own
// descriptor. Never throws.
CompletedTest execute_test(const TestJob& job);

// Runs `fn` on the calling test's thread after its result has been sent to
// the coordinator, kept in the thread's test context until then. A failure
// in `fn` then turns an ok result into "panicked after reporting success".
// Outside a running test (no context), and on a test's helper thread, `fn`
// never runs.
void at_thread_exit(std::function<void()> fn);

// Whether at_thread_exit registered something in this thread's context
// that has not run yet. The dispatcher asks before it sends a result: that
// code is still the test running.
bool thread_exit_handlers_pending();

// Runs (and forgets) what at_thread_exit registered in this thread's
// context, in order of registration, without capture. Answers whether one
// of them failed. Called by the dispatcher after sending a result, and by a
// test's own process after making it.
bool run_thread_exit_handlers();

// A test's outcome once what it left for its thread's end has run: an ok
// result becomes "panicked after reporting success" when that code failed;
// any other outcome stays.
Outcome outcome_after_thread_exit(Outcome outcome, bool exit_handlers_failed);

}  // namespace runner
