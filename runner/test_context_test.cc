#include "runner/test_context.h"

#include <gtest/gtest.h>

#include <thread>

#include "runner/execute.h"
#include "runner/failure.h"

namespace runner {
namespace {

// A scope puts back the context that was there before it: the coordinating
// thread that runs a test itself is left as it was.
TEST(TestContext, AScopePutsBackTheContextBeforeIt) {
  EXPECT_EQ(current_test_context(), nullptr);
  TestContext outer;
  {
    const TestContextScope outer_scope(outer);
    TestContext inner;
    {
      const TestContextScope inner_scope(inner);
      EXPECT_EQ(current_test_context(), &inner);
    }
    EXPECT_EQ(current_test_context(), &outer);
  }
  EXPECT_EQ(current_test_context(), nullptr);
  std::thread([] { EXPECT_EQ(current_test_context(), nullptr); }).join();
}

// A helper thread writes to the test's capture and points at the test, but
// keeps its own payload wish, and what it leaves for its thread's end is
// never the test's.
TEST(TestContext, AHelperThreadSharesTheCaptureAndThePositionOnly) {
  TestContext test;
  test.capture = std::make_shared<CaptureBuffer>();
  test.location = Location{"t.cc", 3, 5};
  test.payload_wanted = false;
  test.exit_handlers.emplace_back([] {});
  const TestContext helper = test.for_helper_thread();
  EXPECT_EQ(helper.capture, test.capture);
  ASSERT_TRUE(helper.location);
  EXPECT_EQ(helper.location->line, 3u);
  EXPECT_TRUE(helper.payload_wanted);
  EXPECT_TRUE(helper.exit_handlers.empty());
}

// Without a context, nothing is kept for the thread's end: outside a test
// there is no end of a test to run it at.
TEST(TestContext, ExitHandlersNeedATest) {
  bool ran = false;
  at_thread_exit([&ran] { ran = true; });
  EXPECT_FALSE(thread_exit_handlers_pending());
  EXPECT_FALSE(run_thread_exit_handlers());
  EXPECT_FALSE(ran);

  TestContext test;
  test.capture = std::make_shared<CaptureBuffer>();  // the notice goes there
  const TestContextScope scope(test);
  at_thread_exit([&ran] { ran = true; });
  at_thread_exit([] { RUNNER_FAIL("late"); });
  EXPECT_TRUE(thread_exit_handlers_pending());
  EXPECT_TRUE(run_thread_exit_handlers()) << "the second one failed";
  EXPECT_TRUE(ran);
  EXPECT_FALSE(thread_exit_handlers_pending());
}

}  // namespace
}  // namespace runner
