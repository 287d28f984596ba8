/*
 * Compares the complete text of terse reports, byte for byte, using a sink that keeps everything
 * in memory. Most tests send a list of results through `drive_run`, which makes the writer calls
 * of a run and fills the tally. Two tests call the writer directly, because they look at an
 * unfinished run or put a notice between results. A separate test repeats one run with a write
 * error at each possible position.
 */
#include "runner/report/terse.h"

#include <gtest/gtest.h>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::completed;
using testing::drive_run;
using testing::make_desc;

// Results reach their descriptor through `desc->`, so the descriptors live at namespace scope and
// outlast the results built from them.
const TestDescriptor kPass = make_desc("passes");
const TestDescriptor kFail = make_desc("first_install_emits_primer_and_writes_sentinel");
const TestDescriptor kIgnored = make_desc("skipped");

std::vector<CompletedTest> passes(std::size_t n) {
  return std::vector<CompletedTest>(n, completed(kPass, Outcome::kOk));
}

TEST(TerseRun, SevenPassingTests) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  // The tally goes in empty and the summary says 7 passed, so the counts come from `drive_run`.
  // The row of dots is still open at the end, and the newline that begins the summary closes it.
  ASSERT_TRUE(drive_run(writer, tally, passes(7)));
  EXPECT_EQ(sink.text(),
            "\nrunning 7 tests\n"
            ".......\n"
            "test result: ok. 7 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
  EXPECT_FALSE(sink.unflushed());
}

TEST(TerseRun, FailureAfterThreeDotsEndsTheLineWithProgress) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  // The elapsed time is set by hand, which makes the last line predictable: 1234 ms prints as
  // 1.23s.
  tally.elapsed = milliseconds(1234);
  std::vector<CompletedTest> results = passes(3);
  results.push_back(completed(kFail, Outcome::kFailed, "the notice\n"));
  results.push_back(completed(kIgnored, Outcome::kIgnored));
  results.push_back(completed(kPass, Outcome::kOk));
  results.push_back(completed(kFail, Outcome::kFailed));  // right after characters again
  ASSERT_TRUE(drive_run(writer, tally, results));
  // The first failure closes the row at 3/7 and becomes result 4. The ignored and the passing test
  // raise the count to 6, so the second failure closes its row at 6/7. Only the first failure has
  // captured output and gets a stdout block, but both appear in the list of names.
  EXPECT_EQ(sink.text(),
            "\nrunning 7 tests\n"
            "... 3/7\n"
            "first_install_emits_primer_and_writes_sentinel --- FAILED\n"
            "i. 6/7\n"
            "first_install_emits_primer_and_writes_sentinel --- FAILED\n"
            "\nfailures:\n"
            "\n"
            "---- first_install_emits_primer_and_writes_sentinel stdout ----\n"
            "the notice\n"
            "\n"
            "\nfailures:\n"
            "    first_install_emits_primer_and_writes_sentinel\n"
            "    first_install_emits_primer_and_writes_sentinel\n"
            "\ntest result: FAILED. 4 passed; 2 failed; 1 ignored; 0 measured; 0 filtered out; "
            "finished in 1.23s\n\n");
}

TEST(TerseRun, ProgressAfterEightySevenCharacters) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  std::vector<CompletedTest> results = passes(180);
  results[0] = completed(kFail, Outcome::kFailed);  // a failure at column 0: no progress line
  ASSERT_TRUE(writer.begin_run(results.size(), std::nullopt));
  // Calls the writer without `end_run`, so the expected text stops in an open row. The tally stays
  // empty, as the terse lines do not depend on it.
  for (const auto& test : results) ASSERT_TRUE(writer.test_finished(test, tally));
  const std::string dots(87, '.');
  // The failure counts as a result but not as a column: 1 + 87 = 88, then 88 + 87 = 175, and five
  // dots remain of the 180.
  EXPECT_EQ(sink.text(),
            "\nrunning 180 tests\n"
            "first_install_emits_primer_and_writes_sentinel --- FAILED\n" +
                dots + " 88/180\n" + dots + " 175/180\n" + ".....");
}

TEST(TerseRun, RunningLongNoticeDoesNotMoveTheColumn) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  ASSERT_TRUE(writer.begin_run(100, std::nullopt));
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(writer.test_finished(completed(kPass, Outcome::kOk), tally));
  // The notice is written straight after the two dots and ends with its own newline. The column
  // stays at 2, so 85 more dots complete the 87 and bring out the progress text, although the
  // visible row is shorter.
  ASSERT_TRUE(writer.test_running_long(kFail));
  for (int i = 0; i < 85; ++i)
    ASSERT_TRUE(writer.test_finished(completed(kPass, Outcome::kOk), tally));
  EXPECT_EQ(sink.text(),
            "\nrunning 100 tests\n"
            "..test first_install_emits_primer_and_writes_sentinel has been running for over 60 "
            "seconds\n" +
                std::string(85, '.') + " 87/100\n");
}

TEST(TerseRun, OnlyTimeLimitFailuresPrintTheTitlesAlone) {
  MemorySink sink;
  TerseWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  ASSERT_TRUE(
      drive_run(writer, tally,
                {completed(kFail, Outcome::kTimeFailed, "slow output\n", "", milliseconds(1500))}));
  // The time-limit failure is counted in the summary, yet neither its output nor its name is
  // listed, leaving just the two titles.
  EXPECT_EQ(sink.text(),
            "\nrunning 1 test\n"
            "first_install_emits_primer_and_writes_sentinel --- FAILED\n"
            "\nfailures:\n"
            "\nfailures:\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

TEST(TerseRun, ColoursAndShowOutput) {
  // With this argument the sink records colour changes as readable marks such as <fg2>, so the
  // test can see exactly which text is coloured.
  MemorySink sink(true);
  TerseWriter writer(sink, {.color_on = true, .show_output = true});
  RunTally tally;
  ASSERT_TRUE(
      drive_run(writer, tally,
                {completed(kPass, Outcome::kOk, "said hi\n", "", milliseconds(5)),
                 completed(kIgnored, Outcome::kIgnored), completed(kFail, Outcome::kFailed)}));
  // Colour surrounds the result characters and the word FAILED, while names and the progress count
  // stay plain. The passing test has its output shown because `show_output` is set; the failed one
  // captured nothing, so only its name is listed.
  EXPECT_EQ(sink.text(),
            "\nrunning 3 tests\n"
            "<fg2>.<reset><fg3>i<reset> 2/3\n"
            "first_install_emits_primer_and_writes_sentinel --- <fg1>FAILED<reset>\n"
            "\nsuccesses:\n"
            "\n---- passes stdout ----\nsaid hi\n\n"
            "\nsuccesses:\n    passes\n"
            "\nfailures:\n"
            "\nfailures:\n    first_install_emits_primer_and_writes_sentinel\n"
            "\ntest result: <fg1>FAILED<reset>. 1 passed; 1 failed; 1 ignored; 0 measured; "
            "0 filtered out; finished in 0.00s\n\n");
}

TEST(TerseRun, EveryCallStopsAtTheFirstSinkError) {
  // Builds a new writer and tally for each sink, so every repetition makes the same sequence of
  // sink calls. The results cover a pass, an ignored test and a failure, with colours and output
  // on, to reach as many write steps as possible.
  const auto run = [](MemorySink& sink) {
    TerseWriter writer(sink, {.color_on = true, .multi_threaded = true, .show_output = true});
    RunTally tally;
    return drive_run(
        writer, tally,
        {completed(kPass, Outcome::kOk, "out\n"), completed(kIgnored, Outcome::kIgnored),
         completed(kFail, Outcome::kFailed, "notice\n")},
        7);
  };
  // An undisturbed run comes first to learn the number of sink calls. The loop then lets 0, 1, 2
  // and so on succeed, up to one less than that number, so each call is once the failing one.
  MemorySink full(true);
  ASSERT_TRUE(run(full));
  for (std::size_t ok_calls = 0; ok_calls < full.calls(); ++ok_calls) {
    MemorySink sink(true);
    sink.fail_after(ok_calls);
    const IoStatus status = run(sink);
    ASSERT_FALSE(status.ok()) << ok_calls;
    // Returning an error is not enough: the writer must also leave the sink alone after the
    // failure. Ignoring one status and carrying on would show up here as an extra call.
    EXPECT_EQ(sink.calls_after_failure(), 0u) << "after " << ok_calls << " calls";
  }
}

TEST(TerseListing, LinesOnlyNothingAtTheEnd) {
  MemorySink sink;
  TerseWriter writer(sink, {});
  ASSERT_TRUE(writer.begin_listing());
  ASSERT_TRUE(writer.list_entry(kPass, "test"));
  ASSERT_TRUE(writer.list_entry(kFail, "test"));
  // The count of two passed here leaves no trace in the text, which ends with the second entry.
  ASSERT_TRUE(writer.end_listing({2, 0, 0}));
  EXPECT_EQ(sink.text(), "passes: test\nfirst_install_emits_primer_and_writes_sentinel: test\n");
}

}  // namespace
}  // namespace runner
