/*
 * Checks the exact lines of the JSON report, and how they reach the sink, with a RecordingSink
 * that keeps each write apart and can be told to fail. Result lines come from a table, as they
 * have the most optional members; whole runs and listings are checked as lists of writes.
 * Comparing the lists and not the joined text also catches a line that was split over two writes.
 */
#include "runner/report/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "runner/report/json_test_sink.h"

namespace runner {
namespace {

using std::chrono::nanoseconds;
using testing::RecordingSink;

// Leaves the source position and ignore members at their defaults, which a listing shows as empty
// strings, zeros and false.
TestDescriptor make_desc(std::string_view name) {
  TestDescriptor d;
  d.name = name;
  d.kind = TestKind::kIntegration;
  return d;
}

// The table below stores pointers to these two descriptors, so they live at namespace scope.
const TestDescriptor kPlain = make_desc("sentinel_present_no_emit");
const TestDescriptor kIgnoredWithMessage = [] {
  TestDescriptor d = make_desc("slow_case");
  d.ignored = true;
  // The quotes make both the result line and the listing line show that the message is escaped.
  d.ignore_message = "needs \"network\"";
  return d;
}();

// One finished test and the line expected for it. `line` has no newline; the test adds it. `label`
// names the row when a check fails.
struct ResultCase {
  const char* label;
  const TestDescriptor* desc;
  Outcome outcome;
  std::optional<nanoseconds> exec_time;
  std::string output;
  bool show_output;
  std::string line;
};

const ResultCase kResultCases[] = {
    {"ok",
     &kPlain,
     {Outcome::kOk, ""},
     std::nullopt,
     "",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "ok" })"},
    {"ok output hidden",
     &kPlain,
     {Outcome::kOk, ""},
     std::nullopt,
     "hi\n",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "ok" })"},
    {"ok output shown",
     &kPlain,
     {Outcome::kOk, ""},
     std::nullopt,
     "hi\n",
     true,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "ok", "stdout": "hi\n" })"},
    {"ok with time",
     &kPlain,
     {Outcome::kOk, ""},
     nanoseconds(2'300'000),
     "",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "ok", "exec_time": 0.0023 })"},
    {"failed",
     &kPlain,
     {Outcome::kFailed, ""},
     std::nullopt,
     "say \"x\"\nend",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "failed", "stdout": "say \"x\"\nend" })"},
    {"failed silent",
     &kPlain,
     {Outcome::kFailed, ""},
     std::nullopt,
     "",
     true,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "failed" })"},
    {"failed with message and all members",
     &kPlain,
     {Outcome::kFailedMsg, "panicked after reporting success"},
     nanoseconds(1'500'000'000),
     "out",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "failed", "exec_time": 1.5, "stdout": "out", "message": "panicked after reporting success" })"},
    {"time limit",
     &kPlain,
     {Outcome::kTimeFailed, ""},
     nanoseconds(2'000'000'000),
     "late\n",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "failed", "exec_time": 2, "stdout": "late\n", "reason": "time limit exceeded" })"},
    {"ignored",
     &kPlain,
     {Outcome::kIgnored, ""},
     std::nullopt,
     "",
     false,
     R"({ "type": "test", "name": "sentinel_present_no_emit", "event": "ignored" })"},
    {"ignored with message",
     &kIgnoredWithMessage,
     {Outcome::kIgnored, ""},
     std::nullopt,
     "",
     false,
     R"({ "type": "test", "name": "slow_case", "event": "ignored", "message": "needs \"network\"" })"},
    {"control and ill-formed bytes",
     &kPlain,
     {Outcome::kFailed, ""},
     std::nullopt,
     std::string("\x01\x7f\t\xff", 4),
     false,
     "{ \"type\": \"test\", \"name\": \"sentinel_present_no_emit\", \"event\": \"failed\", "
     "\"stdout\": \"\\u0001\\u007f\\t\xEF\xBF\xBD\" }"},
};

TEST(JsonWriter, WritesEachResultLineInOneWrite) {
  for (const auto& c : kResultCases) {
    RecordingSink sink;
    JsonWriter writer(sink, {.show_output = c.show_output});
    CompletedTest test{0, c.desc, c.outcome, c.exec_time, c.output};
    ASSERT_TRUE(writer.test_finished(test, RunTally{}).ok()) << c.label;
    // Exactly one write: a line sent in pieces could be mixed with other output.
    ASSERT_EQ(sink.writes.size(), 1u) << c.label;
    EXPECT_EQ(sink.writes[0], c.line + "\n") << c.label;
    EXPECT_TRUE(sink.flushed()) << c.label;
    // Every line is one JSON object that a parser reads back.
    const auto parsed = nlohmann::json::parse(c.line, nullptr, false);
    // Exceptions are off in the parse call, so a malformed line gives a discarded value, which is
    // not an object, and the check fails without a throw.
    EXPECT_TRUE(parsed.is_object()) << c.label;
  }
}

TEST(JsonWriter, WritesARunAsOneLinePerEvent) {
  RecordingSink sink;
  JsonWriter writer(sink, {});
  // The second argument is the shuffle seed, which must appear as the last member of the started
  // line.
  ASSERT_TRUE(writer.begin_run(2, 42).ok());
  ASSERT_TRUE(writer.test_started(kPlain).ok());
  ASSERT_TRUE(writer.test_running_long(kPlain).ok());
  RunTally tally;
  tally.passed = 1;
  tally.ignored = 1;
  tally.filtered_out = 6;
  // In seconds this is 0.0523418, so the expected line also shows that no digits are lost.
  tally.elapsed = nanoseconds(52'341'800);
  ASSERT_TRUE(writer.end_run(tally).ok());
  // The same tally is written again with failures. The event word turns to "failed" while the
  // other counts repeat, and a zero duration is written as 0.
  tally.failed = 3;
  tally.elapsed = nanoseconds(0);
  ASSERT_TRUE(writer.end_run(tally).ok());

  const std::vector<std::string> expected = {
      "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 2, \"shuffle_seed\": 42 }\n",
      "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"sentinel_present_no_emit\" }\n",
      "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"sentinel_present_no_emit\" }\n",
      "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 1, \"failed\": 0, \"ignored\": 1, "
      "\"measured\": 0, \"filtered_out\": 6, \"exec_time\": 0.0523418 }\n",
      "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 1, \"failed\": 3, \"ignored\": 1, "
      "\"measured\": 0, \"filtered_out\": 6, \"exec_time\": 0 }\n",
  };
  EXPECT_EQ(sink.writes, expected);
  // One flush for each of the five lines, so a tool following the run sees every event as it
  // happens.
  EXPECT_EQ(sink.flushes, 5);
}

TEST(JsonWriter, EmptyRunHasNoSeedAndSucceeds) {
  RecordingSink sink;
  JsonWriter writer(sink, {});
  ASSERT_TRUE(writer.begin_run(0, std::nullopt).ok());
  RunTally tally;
  // With nothing run and everything filtered out, the suite still counts as succeeded.
  tally.filtered_out = 7;
  ASSERT_TRUE(writer.end_run(tally).ok());
  EXPECT_EQ(
      sink.text(),
      "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0 }\n"
      "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 0, \"failed\": 0, \"ignored\": 0, "
      "\"measured\": 0, \"filtered_out\": 7, \"exec_time\": 0 }\n");
}

TEST(JsonWriter, WritesAListing) {
  TestDescriptor desc = make_desc("first_install");
  // Each backslash in the path must be doubled in the JSON line.
  desc.source_file = "tests\\primer_first_run\\first_install.cc";
  desc.start_line = 12;
  desc.start_col = 13;
  desc.end_line = 12;
  desc.end_col = 26;
  RecordingSink sink;
  JsonWriter writer(sink, {});
  ASSERT_TRUE(writer.begin_listing().ok());
  ASSERT_TRUE(writer.list_entry(desc, "test").ok());
  // This descriptor has no source position, so its line checks the defaults as well as the ignore
  // message.
  ASSERT_TRUE(writer.list_entry(kIgnoredWithMessage, "test").ok());
  // Two tests, no benchmarks, one ignored; the ignored test is already among the two.
  ASSERT_TRUE(writer.end_listing(ListTally{2, 0, 1}).ok());
  const std::vector<std::string> expected = {
      "{ \"type\": \"suite\", \"event\": \"discovery\" }\n",
      "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"first_install\", \"ignore\": "
      "false, \"ignore_message\": \"\", \"source_path\": "
      "\"tests\\\\primer_first_run\\\\first_install.cc\", \"start_line\": 12, \"start_col\": 13, "
      "\"end_line\": 12, \"end_col\": 26 }\n",
      "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"slow_case\", \"ignore\": true, "
      "\"ignore_message\": \"needs \\\"network\\\"\", \"source_path\": \"\", \"start_line\": 0, "
      "\"start_col\": 0, \"end_line\": 0, \"end_col\": 0 }\n",
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 2, \"benchmarks\": 0, "
      "\"total\": 2, \"ignored\": 1 }\n",
  };
  EXPECT_EQ(sink.writes, expected);
}

TEST(JsonWriter, EveryOperationReturnsTheSinkError) {
  RecordingSink sink;
  // The sink refuses from the very first write on.
  sink.fail_from_write(0);
  JsonWriter writer(sink, {.show_output = true});
  // Has output, and the writer shows it, so the failing line is one with an optional member.
  CompletedTest test{0, &kPlain, {Outcome::kOk, ""}, std::nullopt, "x"};
  // The calls run in the order listed. The writer does not remember an earlier failure, so each
  // call tries the sink again and returns the error it gets.
  const IoStatus results[] = {
      writer.begin_listing(),
      writer.list_entry(kPlain, "test"),
      writer.end_listing(ListTally{}),
      writer.begin_run(1, std::nullopt),
      writer.test_started(kPlain),
      writer.test_running_long(kPlain),
      writer.test_finished(test, RunTally{}),
      writer.end_run(RunTally{}),
  };
  for (const auto& status : results) {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), platform::ErrorKind::BrokenPipe);
  }
  // Nothing may be recorded, as every write was refused.
  EXPECT_TRUE(sink.writes.empty());
}

}  // namespace
}  // namespace runner
