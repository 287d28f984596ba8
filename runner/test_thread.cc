// TestThread: a helper thread of a test that shares the test's capture buffer.
#include <atomic>
#include <optional>

#include "platform/thread.h"
#include "runner/capture.h"
#include "runner/failure.h"
#include "runner/test_context.h"

namespace runner {

struct TestThread::State {
  std::atomic<bool> failed{false};
  platform::Thread thread;  // declared last: joined before `failed` goes
};

namespace detail {

// The helper thread's entry point. Its name marks where a short backtrace of
// a failure on the thread ends.
void run_test_thread_body(const std::function<void()>& body, std::atomic<bool>& failed) {
  try {
    body();
  } catch (const FailureSignal&) {
    failed.store(true);  // the check has written its notice
  } catch (...) {
    write_failure_notice(current_test_location().value_or(Location{"<unknown>", 0, 0}),
                         escaped_exception_message());
    failed.store(true);
  }
}

}  // namespace detail

TestThread::TestThread(std::function<void()> body) : state_(std::make_unique<State>()) {
  std::atomic<bool>* failed = &state_->failed;
  const TestContext* parent = current_test_context();
  auto spawned = platform::spawn_thread(
      std::nullopt, [failed, body = std::move(body),
                     context = parent ? parent->for_helper_thread() : TestContext{}]() mutable {
        const TestContextScope scope(context);
        detail::run_test_thread_body(body, *failed);
      });
  if (!spawned) RUNNER_FAIL("failed to spawn a test's helper thread: " + spawned.error().plain());
  state_->thread = std::move(spawned.value());
}

TestThread::TestThread(TestThread&&) noexcept = default;
TestThread& TestThread::operator=(TestThread&&) noexcept = default;
TestThread::~TestThread() = default;

bool TestThread::join() {
  if (!state_) return false;
  state_->thread.join();
  return state_->failed.load();
}

}  // namespace runner
