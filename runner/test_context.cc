#include "runner/test_context.h"

namespace runner {
namespace {

// The one thread-local of the runner: which test, if any, runs on the
// thread. Everything else about the test is in its context.
thread_local TestContext* t_context = nullptr;

}  // namespace

TestContext* current_test_context() noexcept { return t_context; }

TestContextScope::TestContextScope(TestContext& context) noexcept : previous_(t_context) {
  t_context = &context;
}

TestContextScope::~TestContextScope() { t_context = previous_; }

}  // namespace runner
