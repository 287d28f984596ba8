#include "runner/result.h"

#include <gtest/gtest.h>

#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using testing::completed;
using testing::make_desc;

const TestDescriptor kTest = make_desc("a_test");

// Where one result of each kind lands: the counts, the list, and the
// failure message kept apart from the captured output.
TEST(RunTally, FoldsEachOutcomeIntoItsCountAndList) {
  struct Case {
    Outcome::Kind kind;
    std::uint64_t RunTally::*count;
    std::vector<RunTally::Entry> RunTally::*list;  // null: kept in no list
    bool keeps_message;
  };
  const Case cases[] = {
      {Outcome::kOk, &RunTally::passed, &RunTally::successes, false},
      {Outcome::kFailed, &RunTally::failed, &RunTally::failures, false},
      {Outcome::kFailedMsg, &RunTally::failed, &RunTally::failures, true},
      {Outcome::kIgnored, &RunTally::ignored, &RunTally::ignores, false},
      {Outcome::kTimeFailed, &RunTally::failed, &RunTally::time_failures, false},
      {Outcome::kBench, &RunTally::measured, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RunTally tally;
    tally.add(completed(kTest, c.kind, "printed\n", "why"));
    EXPECT_EQ(tally.*c.count, 1u);
    EXPECT_EQ(tally.passed + tally.failed + tally.ignored + tally.measured, 1u);
    const std::size_t listed = tally.successes.size() + tally.failures.size() +
                               tally.time_failures.size() + tally.ignores.size();
    if (!c.list) {
      EXPECT_EQ(listed, 0u);
      continue;
    }
    ASSERT_EQ(listed, 1u);
    ASSERT_EQ((tally.*c.list).size(), 1u);
    const RunTally::Entry& entry = (tally.*c.list)[0];
    EXPECT_EQ(entry.desc, &kTest);
    EXPECT_EQ(entry.output, "printed\n");  // the output as captured, nothing added
    EXPECT_EQ(entry.message, c.keeps_message ? std::optional<std::string>("why") : std::nullopt);
  }
}

// The run's exit status and every format's verdict: among results, only a
// failed one of any kind fails the run (an interrupt does too, whatever the
// results: e2e/interrupt_case.sh).
TEST(RunTally, SucceedsUnlessAResultFailed) {
  struct Case {
    std::vector<Outcome::Kind> results;
    bool succeeded;
  };
  const Case cases[] = {
      {{}, true},
      {{Outcome::kOk, Outcome::kOk}, true},
      {{Outcome::kIgnored, Outcome::kIgnored}, true},
      {{Outcome::kBench}, true},
      {{Outcome::kOk, Outcome::kFailed}, false},
      {{Outcome::kFailedMsg}, false},
      {{Outcome::kIgnored, Outcome::kTimeFailed, Outcome::kOk}, false},
  };
  for (const Case& c : cases) {
    RunTally tally;
    for (Outcome::Kind kind : c.results) tally.add(completed(kTest, kind));
    EXPECT_EQ(tally.succeeded(), c.succeeded) << ::testing::PrintToString(c.results);
  }
}

}  // namespace
}  // namespace runner
