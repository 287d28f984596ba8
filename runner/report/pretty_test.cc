/*
 * Checks the pretty report as exact text, by feeding PrettyWriter made-up results and comparing
 * what a MemorySink collected. Most run tests go through drive_run, which calls begin_run, then
 * test_started and test_finished for each result, folds that result into the tally, and closes
 * with end_run. Others call one writer method alone to look at a single line. Colour shows in the
 * collected text as markers such as <fg2> and <reset>, so plain string comparison covers it too.
 * The last run test makes the sink fail at successive calls, and the listing test covers the
 * separate listing calls.
 */
#include "runner/report/pretty.h"

#include <gtest/gtest.h>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::completed;
using testing::drive_run;
using testing::make_desc;

// These live at namespace scope because completed() stores only the address of its descriptor and
// the tally's entries carry that pointer on. A descriptor has to outlive the end_run call that
// prints its name.
const TestDescriptor kSentinel = make_desc("sentinel_present_no_emit");
const TestDescriptor kSecond = make_desc("second_invocation_does_not_re_prompt");
const TestDescriptor kSubagent = make_desc("subagent_invocation_skips_primer");

// The tally's filtered_out and elapsed are set by hand, since drive_run fills in only the total
// and what add() counts.
TEST(PrettyRun, MultiThreadedWithOneFailure) {
  MemorySink sink;
  PrettyWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  tally.filtered_out = 4;
  tally.elapsed = milliseconds(520);
  ASSERT_TRUE(drive_run(writer, tally,
                        {completed(kSentinel, Outcome::kOk, "passing output\n"),
                         completed(kSecond, Outcome::kFailed, "printed\nthe notice\n"),
                         completed(kSubagent, Outcome::kOk)}));
  // The two empty lines after the captured output have different sources: the block ends with its
  // own newline although the output already had one, and the repeated heading begins with another.
  // The passing test's output stays out because show_output was not asked for.
  EXPECT_EQ(sink.text(),
            "\n"
            "running 3 tests\n"
            "test sentinel_present_no_emit ... ok\n"
            "test second_invocation_does_not_re_prompt ... FAILED\n"
            "test subagent_invocation_skips_primer ... ok\n"
            "\n"
            "failures:\n"
            "\n"
            "---- second_invocation_does_not_re_prompt stdout ----\n"
            "printed\nthe notice\n"
            "\n"
            "\n"
            "failures:\n"
            "    second_invocation_does_not_re_prompt\n"
            "\n"
            "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 4 filtered out; "
            "finished in 0.52s\n"
            "\n");
  EXPECT_FALSE(sink.unflushed());
}

// With default options the line is written in two halves, the name at test_started and the outcome
// word at test_finished. The methods are called directly here so that the test can look at the
// sink between them.
TEST(PrettyRun, SingleThreadedWritesThePrefixWhenTheTestStarts) {
  MemorySink sink;
  PrettyWriter writer(sink, {});
  RunTally tally;
  ASSERT_TRUE(writer.begin_run(1, std::nullopt));
  ASSERT_TRUE(writer.test_started(kSentinel));
  EXPECT_FALSE(sink.unflushed());  // visible before the test runs
  // Acts as a test that prints with capture off: the bytes land after the prefix, so the outcome
  // word ends up on the following line.
  ASSERT_TRUE(sink.write("uncaptured test output\n"));
  ASSERT_TRUE(writer.test_finished(completed(kSentinel, Outcome::kOk), tally));
  EXPECT_EQ(sink.text(),
            "\nrunning 1 test\n"
            "test sentinel_present_no_emit ... uncaptured test output\nok\n");
}

// With no results only the header and the summary remain, with no failures section between them.
// Zero passed and zero failed still counts as "ok".
TEST(PrettyRun, ZeroTestsAndShuffleSeed) {
  MemorySink sink;
  PrettyWriter writer(sink, {.multi_threaded = true});
  RunTally tally;
  tally.filtered_out = 7;
  ASSERT_TRUE(drive_run(writer, tally, {}, /*seed=*/42));
  EXPECT_EQ(sink.text(),
            "\nrunning 0 tests (shuffle seed: 42)\n"
            "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; "
            "finished in 0.00s\n\n");
}

TEST(PrettyRun, ColouredOutcomeWords) {
  TestDescriptor with_message = make_desc("ignored_with_reason");
  // The reason shown after "ignored" comes from the descriptor, not from the outcome, so it is set
  // before the result is built.
  with_message.ignore_message = "needs a network";
  const TestDescriptor plain_ignored = make_desc("ignored_plain");
  MemorySink sink(/*color=*/true);
  PrettyWriter writer(sink, {.color_on = true, .multi_threaded = true});
  RunTally tally;
  tally.elapsed = milliseconds(1);
  ASSERT_TRUE(drive_run(
      writer, tally,
      {completed(kSentinel, Outcome::kOk),
       completed(kSecond, Outcome::kFailedMsg, "", "panicked after reporting success"),
       completed(with_message, Outcome::kIgnored), completed(plain_ignored, Outcome::kIgnored),
       completed(kSubagent, Outcome::kTimeFailed)}));
  // Both the failure with a message and the exceeded time limit count as failed, giving "2
  // failed", yet each is listed in its own section. The second section has no output to show, so
  // its two headings follow each other directly. The elapsed 1 ms rounds down to 0.00s.
  EXPECT_EQ(sink.text(),
            "\nrunning 5 tests\n"
            "test sentinel_present_no_emit ... <fg2>ok<reset>\n"
            "test second_invocation_does_not_re_prompt ... <fg1>FAILED<reset>\n"
            "test ignored_with_reason ... <fg3>ignored, needs a network<reset>\n"
            "test ignored_plain ... <fg3>ignored<reset>\n"
            "test subagent_invocation_skips_primer ... <fg1>FAILED (time limit exceeded)<reset>\n"
            "\nfailures:\n"
            "\n"
            "---- second_invocation_does_not_re_prompt stdout ----\n"
            "note: panicked after reporting success\n"
            "\nfailures:\n"
            "    second_invocation_does_not_re_prompt\n"
            "\nfailures (time limit exceeded):\n"
            "\nfailures (time limit exceeded):\n"
            "    subagent_invocation_skips_primer\n"
            "\ntest result: <fg1>FAILED<reset>. 1 passed; 2 failed; 2 ignored; 0 measured; "
            "0 filtered out; finished in 0.00s\n\n");
}

// Each pass switches on just one of the two conditions for colour: the option with a plain sink,
// then a colour sink without the option. The time of 2000 ms is past the critical threshold of
// this kind, so the annotation would be red if either condition were enough.
TEST(PrettyRun, NoColourMarkersWhenOffOrUnsupported) {
  for (const bool sink_color : {false, true}) {
    MemorySink sink(sink_color);
    PrettyWriter writer(sink,
                        {.color_on = !sink_color, .time = TimeOptions{}, .multi_threaded = true});
    RunTally tally;
    ASSERT_TRUE(writer.test_finished(completed(kSentinel, Outcome::kOk, "", "", milliseconds(2000)),
                                     tally));
    EXPECT_EQ(sink.text(), "test sentinel_present_no_emit ... ok <2.000s>\n");
  }
}

// One row of the threshold table; line_end is what follows the coloured "ok", up to but not
// including the newline.
struct TimeCase {
  const char* name;
  TestKind kind;
  std::chrono::nanoseconds time;
  const char* line_end;
};

// A threshold belongs to the range above it: 499 ms is plain, 500 ms is yellow (3) and 1000 ms is
// red (1) for an integration test. A unit test reaches the same colours at 50 and 100 ms, so the
// kind in the descriptor has to be taken into account.
TEST(PrettyRun, TimeAnnotationColouredByTheKindsThresholds) {
  const TimeCase cases[] = {
      {"one millisecond", TestKind::kIntegration, milliseconds(1), " <0.001s>"},
      {"just under warn", TestKind::kIntegration, milliseconds(499), " <0.499s>"},
      {"at warn", TestKind::kIntegration, milliseconds(500), " <fg3><0.500s><reset>"},
      {"just under critical", TestKind::kIntegration, milliseconds(999), " <fg3><0.999s><reset>"},
      {"at critical", TestKind::kIntegration, milliseconds(1000), " <fg1><1.000s><reset>"},
      {"unit at warn", TestKind::kUnit, milliseconds(50), " <fg3><0.050s><reset>"},
      {"unit at critical", TestKind::kUnit, milliseconds(100), " <fg1><0.100s><reset>"},
      {"unknown under warn", TestKind::kUnknown, milliseconds(59'999), " <59.999s>"},
  };
  for (const auto& c : cases) {
    const TestDescriptor desc = make_desc("t", c.kind);
    MemorySink sink(true);
    PrettyWriter writer(sink, {.color_on = true, .time = TimeOptions{}, .multi_threaded = true});
    RunTally tally;
    ASSERT_TRUE(writer.test_finished(completed(desc, Outcome::kOk, "", "", c.time), tally));
    EXPECT_EQ(sink.text(), std::string("test t ... <fg2>ok<reset>") + c.line_end + "\n") << c.name;
  }
}

// An annotation needs both time options and a measured time. The first writer has a time but no
// options, the second has options but a result whose exec_time is empty. Both write to one sink,
// so a single comparison covers the two lines.
TEST(PrettyRun, NoAnnotationWithoutTimeOptionsOrWithoutATime) {
  MemorySink sink;
  PrettyWriter untimed(sink, {.multi_threaded = true});
  RunTally tally;
  ASSERT_TRUE(
      untimed.test_finished(completed(kSentinel, Outcome::kOk, "", "", milliseconds(3)), tally));
  PrettyWriter timed(sink, {.time = TimeOptions{}, .multi_threaded = true});
  ASSERT_TRUE(timed.test_finished(completed(kSubagent, Outcome::kIgnored), tally));
  EXPECT_EQ(sink.text(),
            "test sentinel_present_no_emit ... ok\n"
            "test subagent_invocation_skips_primer ... ignored\n");
}

TEST(PrettyRun, ShowOutputAddsSuccessesSection) {
  for (const bool show : {false, true}) {
    MemorySink sink;
    PrettyWriter writer(sink, {.multi_threaded = true, .show_output = show});
    RunTally tally;
    ASSERT_TRUE(drive_run(writer, tally,
                          {completed(kSentinel, Outcome::kOk, "hello from a pass\n"),
                           completed(kSubagent, Outcome::kOk)}));
    // Both passing tests are named at the end, but only the one with captured output gets a block.
    const std::string successes =
        "\nsuccesses:\n"
        "\n"
        "---- sentinel_present_no_emit stdout ----\n"
        "hello from a pass\n"
        "\n"
        "\nsuccesses:\n"
        "    sentinel_present_no_emit\n"
        "    subagent_invocation_skips_primer\n";
    // The two passes differ by the successes section alone; the rest of the report must stay the
    // same.
    EXPECT_EQ(sink.text(),
              "\nrunning 2 tests\n"
              "test sentinel_present_no_emit ... ok\n"
              "test subagent_invocation_skips_primer ... ok\n" +
                  (show ? successes : std::string()) +
                  "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                  "finished in 0.00s\n\n");
  }
}

// The notice is a complete line of its own and needs neither begin_run nor test_started before it.
TEST(PrettyRun, RunningLongNotice) {
  MemorySink sink;
  PrettyWriter writer(sink, {.multi_threaded = true});
  ASSERT_TRUE(writer.test_running_long(kSecond));
  EXPECT_EQ(sink.text(),
            "test second_invocation_does_not_re_prompt has been running for over 60 seconds\n");
}

TEST(PrettyRun, EveryCallStopsAtTheFirstSinkError) {
  // Fail at every possible call of a full coloured, timed run in turn.
  const auto run = [](MemorySink& sink) {
    PrettyWriter writer(sink, {.color_on = true, .time = TimeOptions{}, .show_output = true});
    RunTally tally;
    // The trailing 1 is the shuffle seed, which brings in the longer header. The times 600, 2000
    // and 1 ms give a yellow, a red and an uncoloured annotation, so failures can hit those
    // different paths.
    return drive_run(writer, tally,
                     {completed(kSentinel, Outcome::kOk, "out\n", "", milliseconds(600)),
                      completed(kSecond, Outcome::kFailed, "notice\n", "", milliseconds(2000)),
                      completed(kSubagent, Outcome::kTimeFailed, "", "", milliseconds(1))},
                     1);
  };
  // A run without failures comes first, to learn how many sink calls there are. The loop stays
  // below that number, because a limit equal to it would let the run succeed.
  MemorySink full(true);
  ASSERT_TRUE(run(full));
  for (std::size_t ok_calls = 0; ok_calls < full.calls(); ++ok_calls) {
    MemorySink sink(true);
    sink.fail_after(ok_calls);
    const IoStatus status = run(sink);
    ASSERT_FALSE(status.ok()) << ok_calls;
    EXPECT_EQ(status.error().render(), "Kind(BrokenPipe)");
    // Returning the error is not enough: once a call has failed, the writer must not touch the
    // sink again.
    EXPECT_EQ(sink.calls_after_failure(), 0u) << "after " << ok_calls << " calls";
  }
}

TEST(PrettyListing, LinesAndCounts) {
  const TestDescriptor bench = make_desc("a_bench");
  struct Case {
    ListTally tally;
    const char* end;
  };
  // The counts come from the tally passed to end_listing, not from the entries listed, so two
  // entries can precede "7 tests". An empty line separates entries and counts unless the tally is
  // all zero. The third number, 1 in the last row, leaves no trace in the text.
  const Case cases[] = {
      {{0, 0, 0}, "0 tests, 0 benchmarks\n"},   {{1, 0, 0}, "\n1 test, 0 benchmarks\n"},
      {{7, 0, 0}, "\n7 tests, 0 benchmarks\n"}, {{0, 1, 0}, "\n0 tests, 1 benchmark\n"},
      {{2, 3, 1}, "\n2 tests, 3 benchmarks\n"},
  };
  for (const auto& c : cases) {
    MemorySink sink(true);
    PrettyWriter writer(sink, {});
    ASSERT_TRUE(writer.begin_listing());
    // begin_listing succeeds without writing anything; the first text comes from list_entry.
    EXPECT_EQ(sink.text(), "");
    ASSERT_TRUE(writer.list_entry(kSentinel, "test"));
    ASSERT_TRUE(writer.list_entry(bench, "benchmark"));
    ASSERT_TRUE(writer.end_listing(c.tally));
    EXPECT_EQ(sink.text(),
              std::string("sentinel_present_no_emit: test\na_bench: benchmark\n") + c.end);
    EXPECT_FALSE(sink.unflushed());
  }
}

}  // namespace
}  // namespace runner
