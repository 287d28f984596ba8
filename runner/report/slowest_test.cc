/*
 * Feeds start and result events to SlowestTests by hand and compares the text it writes at the
 * end. A clock held by the fixture replaces the real one, so at() sets the time of the events that
 * follow and no test has to wait.
 */
#include "runner/report/slowest.h"

#include <gtest/gtest.h>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using testing::make_desc;

// A run whose tests start and end at the milliseconds given, on a clock of
// the test's own; measured tests bring their execution time instead.
class SlowestRun : public ::testing::Test {
 protected:
  // The lambda reads clock_ at each call, so a later at() takes effect. slowest_ is declared after
  // sink_ and clock_, so both exist before it and outlive it.
  SlowestRun() : slowest_(sink_, std::chrono::milliseconds(500), [this] { return clock_; }) {}

  void at(int millis) {
    clock_ = SlowestTests::Clock::time_point(std::chrono::milliseconds(millis));
  }
  void finish(const TestDescriptor& desc,
              std::optional<std::chrono::nanoseconds> exec_time = std::nullopt) {
    const CompletedTest test = testing::completed(desc, Outcome::kOk, "", "", exec_time);
    ASSERT_TRUE(slowest_.test_finished(test, RunTally{}).ok());
  }

  MemorySink sink_;
  SlowestTests::Clock::time_point clock_{};
  SlowestTests slowest_;
  TestDescriptor a_ = make_desc("a"), b_ = make_desc("b"), c_ = make_desc("c");
};

TEST_F(SlowestRun, NamesTheTestsPastTheThresholdSlowestFirst) {
  ASSERT_TRUE(slowest_.begin_run(3, std::nullopt).ok());
  at(0);
  ASSERT_TRUE(slowest_.test_started(a_).ok());
  ASSERT_TRUE(slowest_.test_started(b_).ok());
  at(300);
  finish(a_);  // 0.30s: not past the threshold
  // By the clock c runs from 300 to 1500 ms, 1.20s, and would come after b; its measured 2.25s
  // puts it first.
  ASSERT_TRUE(slowest_.test_started(c_).ok());
  at(1500);
  finish(b_);                                   // 1.50s
  finish(c_, std::chrono::milliseconds(2250));  // its own measure wins
  ASSERT_TRUE(slowest_.end_run(RunTally{}).ok());
  EXPECT_EQ(sink_.text(),
            "slowest tests, longer than 0.50s:\n"
            "    c: 2.25s\n"
            "    b: 1.50s\n"
            "\n");
}

TEST_F(SlowestRun, NothingWhenNoneIsSlowOrOnlyOneRan) {
  at(0);
  ASSERT_TRUE(slowest_.test_started(a_).ok());
  at(2000);
  finish(a_);
  ASSERT_TRUE(slowest_.end_run(RunTally{}).ok());
  EXPECT_EQ(sink_.text(), "") << "a run of one test";
  // The result of a is still held, so b raises the count to two. b starts and ends at 2000 ms,
  // takes no time and is not listed itself.
  ASSERT_TRUE(slowest_.test_started(b_).ok());
  finish(b_);
  ASSERT_TRUE(slowest_.end_run(RunTally{}).ok());
  EXPECT_EQ(sink_.text(), "slowest tests, longer than 0.50s:\n    a: 2.00s\n\n");
}

}  // namespace
}  // namespace runner
