// One test's run on its thread: capture, clock, call, judging.
#include "runner/execute.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/backtrace.h"
#include "runner/bench.h"
#include "runner/capture.h"
#include "runner/check_log.h"
#include "runner/failure.h"
#include "runner/judge.h"
#include "runner/test_context.h"

namespace runner {
namespace {

Location test_location(const TestDescriptor& desc) {
  return Location{desc.source_file, desc.start_line, desc.start_col};
}

}  // namespace

namespace detail {

// Calls the test's function and tells how it ended. Its name marks where a
// short backtrace ends. A benchmark in a measured run reports its summary
// through `summary`.
TestEnd call_test_function(const TestJob& job, std::optional<std::string>& summary) {
  const TestDescriptor& desc = job.desc;
  try {
    if (desc.bench_fn) {
      Bencher bencher(job.measure_benchmark ? Bencher::Mode::kBench : Bencher::Mode::kTest);
      desc.bench_fn(bencher);
      if (job.measure_benchmark) summary = bencher.summary();
      return TestEnd{};
    }
    if (TestResult message = desc.case_fn ? desc.case_fn(desc.case_data) : desc.test_fn()) {
      // A returned message is a failure like a raised one, and is noticed
      // like one: otherwise the report would show FAILED with no reason.
      write_failure_notice(test_location(desc), *message);
      return TestEnd{TestEnd::kTextFailure, *message, {}};
    }
    return TestEnd{};
  } catch (const FailureSignal& signal) {
    return TestEnd{TestEnd::kTextFailure, signal.payload, {}};
  } catch (const SkipSignal& signal) {
    return TestEnd{TestEnd::kSkipped, signal.reason, {}};
  } catch (const std::exception& e) {
    write_failure_notice(test_location(desc), escaped_exception_message());
    return TestEnd{TestEnd::kTextFailure, e.what(), {}};
  } catch (...) {
    write_failure_notice(test_location(desc), escaped_exception_message());
    return TestEnd{TestEnd::kOtherFailure, {}, platform::current_exception_type_name()};
  }
}

}  // namespace detail

CompletedTest execute_test(const TestJob& job) {
  std::optional<TestContext> own;
  std::optional<TestContextScope> own_scope;
  TestContext* context = current_test_context();
  if (context == nullptr) {
    context = &own.emplace();
    own_scope.emplace(*context);
  }
  CompletedTest result;
  result.id = job.id;
  std::shared_ptr<CaptureBuffer> buffer = job.capture ? std::make_shared<CaptureBuffer>() : nullptr;
  // Listed while the test runs, so that a crash of the process writes what
  // the test printed; taken off before the bytes move out.
  const bool listed = buffer && job.board;
  if (listed) job.board->list_capture(job.id, buffer.get());
  std::optional<std::string> summary;
  TestEnd end;
  {
    // The position stays for what the test left for its thread's end; the
    // capture and the payload wish are the call's alone.
    context->location = test_location(job.desc);
    std::shared_ptr<CaptureBuffer> previous = std::exchange(context->capture, buffer);
    // Only a test expecting a failure with a given text has its payload read.
    context->payload_wanted = job.desc.should_fail == ShouldFail::kYesWithText;
    context->checks = std::make_shared<CheckLog>();
    const auto start = std::chrono::steady_clock::now();
    end = detail::call_test_function(job, summary);
    if (job.time) result.exec_time = std::chrono::steady_clock::now() - start;
    // Failed non-fatal checks fail a test that returned or skipped, once,
    // listing them; a fatal failure after them has already said why.
    std::vector<std::string> failures;
    {
      const std::lock_guard<std::mutex> lock(context->checks->mutex);
      failures.swap(context->checks->failures);
    }
    context->checks.reset();
    if (auto message = failed_checks_message(failures);
        message && (end.kind == TestEnd::kReturned || end.kind == TestEnd::kSkipped)) {
      write_failure_notice(test_location(job.desc), *message);
      end = TestEnd{TestEnd::kTextFailure, std::move(*message), {}};
    }
    context->payload_wanted = true;
    context->capture = std::move(previous);
  }
  if (summary) {
    result.outcome = Outcome{Outcome::kBench, *summary};
  } else {
    result.outcome = apply_time_limit(judge(job.desc, end), job.desc, job.time, result.exec_time);
  }
  // The test's helper threads were joined when it returned: nothing writes to
  // the buffer any more.
  if (buffer) {
    if (listed) job.board->unlist_capture(job.id);
    result.stdout_bytes = buffer->take();
  }
  return result;
}

void at_thread_exit(std::function<void()> fn) {
  if (TestContext* context = current_test_context()) {
    context->exit_handlers.push_back(std::move(fn));
  }
}

bool thread_exit_handlers_pending() {
  const TestContext* context = current_test_context();
  return context != nullptr && !context->exit_handlers.empty();
}

bool run_thread_exit_handlers() {
  TestContext* context = current_test_context();
  if (context == nullptr) return false;
  std::vector<std::function<void()>> handlers = std::move(context->exit_handlers);
  context->exit_handlers.clear();
  bool failed = false;
  for (auto& fn : handlers) {
    try {
      fn();
    } catch (const FailureSignal&) {
      failed = true;
    } catch (...) {
      write_failure_notice(current_test_location().value_or(Location{"<unknown>", 0, 0}),
                           escaped_exception_message());
      failed = true;
    }
  }
  return failed;
}

Outcome outcome_after_thread_exit(Outcome outcome, bool exit_handlers_failed) {
  if (exit_handlers_failed && outcome.kind == Outcome::kOk) {
    return Outcome{Outcome::kFailedMsg, "panicked after reporting success"};
  }
  return outcome;
}

}  // namespace runner
