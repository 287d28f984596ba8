// The context of the test that runs on a thread: everything the runner's
// code on that thread needs to know about the test, in one place, behind
// one thread-local pointer.
//
// A test's worker installs a context for the test with a TestContextScope,
// for the whole of the test's time on the thread: the call of the test
// function, and what the test left for its thread's end (at_thread_exit),
// which runs after its result went. Helper threads the test starts
// (TestThread) install a context made by `for_helper_thread`. Code that
// asks (the stream capture, the checks, the failure notices) reads the
// calling thread's context; a thread with none runs no test, and its output
// and notices go to the process's streams. Tests of the runner and of the
// suite that run code as a test's would be run use the same scope
// (runner/testing/capture_scope.h).
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runner/capture.h"
#include "runner/check_log.h"
#include "runner/notice.h"

namespace runner {

struct TestContext {
  // Where the thread's printed output goes (std::cout, std::cerr, print,
  // failure notices): the test's capture buffer, or none, when the test
  // does not capture or while code of the test runs that no longer does
  // (what it left for its thread's end).
  std::shared_ptr<CaptureBuffer> capture;
  // Whether a failed check makes its message the failure's payload: only a
  // test that expects a failure with a given text has it read, and the
  // others are spared building it.
  bool payload_wanted = true;
  // The test's source position, for the notices the runner writes itself
  // (an escaping exception, terminate).
  std::optional<Location> location;
  // What at_thread_exit registered, in order (runner/execute.h).
  std::vector<std::function<void()>> exit_handlers;
  // The failed non-fatal checks of the test (runner/check_log.h), shared
  // with its helper threads; none outside a test's call.
  std::shared_ptr<CheckLog> checks;

  // A new field goes above this line, with the default a thread that runs
  // no test would need, and is added to for_helper_thread when a test's
  // helper threads share it.

  // The context of a helper thread the test starts: the same capture,
  // position and check log; its own payload wish and exit handlers (which
  // never run).
  TestContext for_helper_thread() const {
    TestContext helper;
    helper.capture = capture;
    helper.location = location;
    helper.checks = checks;
    return helper;
  }
};

// The calling thread's context, or null when it runs no test.
TestContext* current_test_context() noexcept;

// Makes `context` the calling thread's for the scope's life, then puts back
// the one before (the coordinating thread may run a test itself).
// `context` must outlive the scope.
class TestContextScope {
 public:
  explicit TestContextScope(TestContext& context) noexcept;
  ~TestContextScope();
  TestContextScope(const TestContextScope&) = delete;
  TestContextScope& operator=(const TestContextScope&) = delete;

 private:
  TestContext* previous_;
};

}  // namespace runner
