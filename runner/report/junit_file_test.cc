#include "runner/report/junit_file.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "runner/report/json_test_sink.h"
#include "runner/report/junit.h"

namespace runner {
namespace {

using testing::RecordingSink;

TestDescriptor make_desc(std::string_view name) {
  TestDescriptor d;
  d.name = name;
  return d;
}

// A run of four tests as the dispatcher plays it on the board: `a` passes,
// `b` fails with a notice after what it printed, `c` is ignored, and `d`
// never starts.
struct FourTests {
  std::vector<TestDescriptor> tests = {make_desc("a"), make_desc("b<1>"), make_desc("c"),
                                       make_desc("d")};
  std::shared_ptr<Board> board = std::make_shared<Board>();
  RecordingSink sink;
  JunitFileWriter writer{sink, {.executable = "table", .hostname = "here", .show_output = false}};

  FourTests() {
    board->begin_run(tests);
    board->plan({0, 1, 2, 3});
    writer.watch_board(board);
    EXPECT_TRUE(writer.begin_run(4, std::nullopt).ok());
  }

  CompletedTest result(std::size_t id, Outcome outcome, std::string output = "") {
    CompletedTest done;
    done.id = id;
    done.desc = &tests[id];
    done.outcome = std::move(outcome);
    done.stdout_bytes = std::move(output);
    done.run_time = std::chrono::milliseconds(250);
    return done;
  }
  void start(std::size_t id) {
    board->start(id);
    EXPECT_TRUE(writer.test_started(tests[id]).ok());
  }
  void finish(const CompletedTest& done) {
    board->reported(done.id);
    EXPECT_TRUE(writer.test_finished(done, RunTally{}).ok());
  }
};

std::string without_timestamp(std::string text) {
  return std::regex_replace(text, std::regex("timestamp=\"[0-9T:-]+\""), "timestamp=\"S\"");
}

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<testsuites name=\"table\" tests=\"4\" failures=\"1\" errors=\"0\" time=\"1\">\n"
    "<testsuite name=\"table\" tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"2\" "
    "time=\"1\" timestamp=\"S\" hostname=\"here\" id=\"0\" package=\"table\">\n"
    "<testcase classname=\"table\" name=\"a\" time=\"0.25\"/>\n";

// Every test has an element, the counts are the elements', and a failure
// carries its notice's first line as its message and the notice, then what
// the test printed before it, as its text.
TEST(JunitFileWriter, ListsEveryTestWhateverBecameOfIt) {
  FourTests run;
  run.start(0);
  run.finish(run.result(0, {Outcome::kOk, ""}));
  run.start(1);
  run.finish(run.result(1, {Outcome::kFailed, ""},
                        "printed first\n\nthread 'b<1>' (7) panicked at t.cc:1:2:\nboom\n"));
  run.start(2);
  run.tests[2].ignore_message = "needs a network";
  run.finish(run.result(2, {Outcome::kIgnored, ""}));
  RunTally tally;
  tally.elapsed = std::chrono::seconds(1);
  tally.cut_short_by = "the run stopped at the first failure (fail fast)";
  ASSERT_TRUE(run.writer.end_run(tally).ok());
  EXPECT_EQ(without_timestamp(run.sink.text()),
            std::string(kHead) +
                "<testcase classname=\"table\" name=\"b&lt;1&gt;\" time=\"0.25\">"
                "<failure message=\"thread &apos;b&lt;1&gt;&apos; (7) panicked at t.cc:1:2:\" "
                "type=\"assert\"><![CDATA[thread 'b<1>' (7) panicked at t.cc:1:2:]]>&#xA;"
                "<![CDATA[boom]]>&#xA;&#xA;<![CDATA[printed first]]>&#xA;"
                "<![CDATA[]]></failure></testcase>\n"
                "<testcase classname=\"table\" name=\"c\" time=\"0.25\">"
                "<skipped message=\"needs a network\"/></testcase>\n"
                "<testcase classname=\"table\" name=\"d\" time=\"0\">"
                "<skipped message=\"not run: the run stopped at the first failure (fail "
                "fast)\"/></testcase>\n"
                "</testsuite>\n</testsuites>\n");
}

// The crash ending rendered ahead lists the test in flight as failed and
// those not started as not run, sharing their elements rendered once.
TEST(JunitFileWriter, ACrashEndingListsTheTestsNeverStarted) {
  FourTests run;
  run.start(0);
  run.finish(run.result(0, {Outcome::kOk, ""}));
  run.start(1);
  CompletedTest crashed = run.result(1, {Outcome::kFailedMsg, crash_message_placeholder(0)});
  crashed.run_time = {};
  RunTally tally;
  tally.elapsed = std::chrono::seconds(1);
  Ending ending;
  run.writer.render_crash_ending(std::span<const CompletedTest>(&crashed, 1), tally, ending);
  const std::string crash = "the test process crashed with SIGBUS (bus error) while this test ran";
  EXPECT_EQ(without_timestamp(ending.str("SIGBUS (bus error)")),
            std::string(kHead.substr(kHead.find("<testsuites"))) +
                "<testcase classname=\"table\" name=\"b&lt;1&gt;\" time=\"0\"><failure message=\"" +
                crash + "\" type=\"assert\"><![CDATA[" + crash +
                "]]>&#xA;<![CDATA[]]></failure></testcase>\n"
                "<testcase classname=\"table\" name=\"d\" time=\"0\">"
                "<skipped message=\"not run: the test process crashed\"/></testcase>\n"
                "<testcase classname=\"table\" name=\"c\" time=\"0\">"
                "<skipped message=\"not run: the test process crashed\"/></testcase>\n"
                "</testsuite>\n</testsuites>\n");
}

// A test of a suite is filed under the suite with its own name; one
// without is filed under the executable with its whole name.
TEST(JunitFileWriter, ASuiteNamesTheClass) {
  TestDescriptor in_suite = make_desc("ini::parses_sections");
  in_suite.suite = "ini";
  TestDescriptor gtest_style = make_desc("DBTest.Empty");
  gtest_style.suite = "DBTest";
  const TestDescriptor plain = make_desc("plain::looking");
  EXPECT_EQ(junit_file_classname(in_suite, "table"), "ini");
  EXPECT_EQ(junit_case_name(in_suite), "parses_sections");
  EXPECT_EQ(junit_file_classname(gtest_style, "table"), "DBTest");
  EXPECT_EQ(junit_case_name(gtest_style), "Empty");
  EXPECT_EQ(junit_file_classname(plain, "table"), "table");
  EXPECT_EQ(junit_case_name(plain), "plain::looking");
}

TEST(JunitFileWriter, NamesAndTimestamps) {
  EXPECT_EQ(junit_suite_name("/build/tests/primer_first_run"), "primer_first_run");
  EXPECT_EQ(junit_suite_name("C:\\ci\\hang_table.exe"), "hang_table");
  EXPECT_EQ(junit_suite_name(""), "test");
  EXPECT_EQ(
      junit_timestamp(std::chrono::system_clock::time_point(std::chrono::seconds(1798921976))),
      "2027-01-02T20:32:56");
}

}  // namespace
}  // namespace runner
