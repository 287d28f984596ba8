/*
 * Drives a TraceFile by hand through the events of a run and parses the JSON it produces. The
 * fixture owns the clock, so slices have exact times, and each test moves it with `at` between
 * events. One test reads the document from disk after end_run; the other renders a crash ending in
 * memory while a test is still in flight. Both reduce the events to short strings and compare them
 * in document order.
 */
#include "runner/report/trace_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/test_scratch_dir.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using testing::make_desc;

CompletedTest result(const TestDescriptor& desc, Outcome::Kind kind, std::string message = "") {
  return testing::completed(desc, kind, "", std::move(message));
}

// A run on a clock of the test's own, written to a scratch folder.
class TraceRun : public ::testing::Test {
 protected:
  TraceRun() : path_(platform::join_path(dir_.path(), "trace.json")) {
    // The lambda reads clock_ through `this`, so the fixture must stay in place while the trace
    // lives; trace_ is declared after clock_ and dir_ and is therefore destroyed before them.
    auto made = TraceFile::create(path_, [this] { return clock_; });
    EXPECT_TRUE(made.ok());
    if (made.ok()) trace_ = std::move(made.value());
  }
  // Sets the time rather than advancing it: at(5) after at(1) means 5 ms, not 6. The clock starts
  // at 0, so the values are also times from the run's start.
  void at(int millis) { clock_ = TraceFile::Clock::time_point(std::chrono::milliseconds(millis)); }
  nlohmann::json written() {
    auto text = platform::read_file(path_);
    EXPECT_TRUE(text.ok());
    // After a failed read this parses to a JSON null, so the failure is reported by the
    // expectation above and not by a parse error.
    return nlohmann::json::parse(text.ok() ? *text : "null");
  }

  platform::TestScratchDir dir_;
  std::string path_;
  TraceFile::Clock::time_point clock_{};
  std::unique_ptr<TraceFile> trace_;
  // The quotes in b_'s name check that names are escaped in the document.
  TestDescriptor a_ = make_desc("a"), b_ = make_desc("b\"quoted\""), c_ = make_desc("c");
};

// Each test is a slice on the lowest free track; a failure carries its
// message; the file appears only at the end.
TEST_F(TraceRun, SlicesOnTheWorkersTracks) {
  ASSERT_TRUE(trace_);
  ASSERT_TRUE(trace_->begin_run(3, std::nullopt).ok());
  ASSERT_TRUE(trace_->test_started(a_).ok());
  at(1);
  ASSERT_TRUE(trace_->test_started(b_).ok());
  at(5);
  ASSERT_TRUE(trace_->test_finished(result(a_, Outcome::kOk), RunTally{}).ok());
  // Track 1 is free again after `a` ended while `b` still holds track 2, so `c` must take track 1
  // and not open a third.
  ASSERT_TRUE(trace_->test_started(c_).ok());
  at(7);
  ASSERT_TRUE(trace_->test_finished(result(c_, Outcome::kFailedMsg, "bad\n"), RunTally{}).ok());
  ASSERT_TRUE(trace_->test_finished(result(b_, Outcome::kOk), RunTally{}).ok());
  EXPECT_FALSE(platform::read_file(path_).ok()) << "no file before the run's end";
  RunTally tally;
  tally.failed = 1;
  tally.elapsed = std::chrono::milliseconds(8);
  ASSERT_TRUE(trace_->end_run(tally).ok());

  const nlohmann::json document = written();
  std::vector<std::string> slices;
  for (const auto& event : document.at("traceEvents")) {
    if (event.at("ph") != "X") continue;
    std::string line = event.at("name").get<std::string>() + " tid " +
                       std::to_string(event.at("tid").get<int>()) + " ts " +
                       std::to_string(event.at("ts").get<int>()) + " dur " +
                       std::to_string(event.at("dur").get<int>()) + " " +
                       event.at("args").at("outcome").get<std::string>();
    if (event.at("args").contains("message"))
      line += " " + event["args"]["message"].get<std::string>();
    slices.push_back(line);
  }
  // Slices stand in the order the tests ended, so `c` comes before `b`, which started earlier. `b`
  // runs from 1 ms to 7 ms, hence ts 1000 and dur 6000.
  const std::vector<std::string> expected{
      "a tid 1 ts 0 dur 5000 ok",
      "c tid 1 ts 5000 dur 2000 failed bad\n",
      "b\"quoted\" tid 2 ts 1000 dur 6000 ok",
  };
  EXPECT_EQ(slices, expected);
}

// The ending a crash writes is a whole document too, with the tests in
// flight failed by the crash and the crash marked.
TEST_F(TraceRun, TheCrashEndingIsAWholeDocument) {
  ASSERT_TRUE(trace_);
  ASSERT_TRUE(trace_->begin_run(2, std::nullopt).ok());
  ASSERT_TRUE(trace_->test_started(a_).ok());
  ASSERT_TRUE(trace_->test_started(b_).ok());
  at(3);
  ASSERT_TRUE(trace_->test_finished(result(a_, Outcome::kOk), RunTally{}).ok());
  const CompletedTest crashed[] = {result(b_, Outcome::kFailedMsg, crash_message_placeholder(0))};
  Ending ending;
  trace_->render_crash_ending(crashed, RunTally{}, ending);
  // The signal name given here fills the placeholders in both the failure message and the crash
  // mark, as the expected strings show.
  const auto document = nlohmann::json::parse(ending.str("SIGSEGV"));
  std::vector<std::string> names;
  for (const auto& event : document.at("traceEvents")) {
    if (event.at("ph") == "M") continue;
    std::string line = event.at("name").get<std::string>();
    // The crash mark has no args and keeps its bare name; a slice without a message reads "ok"
    // here whatever its outcome.
    if (event.contains("args")) line += ": " + event["args"].value("message", "ok");
    names.push_back(line);
  }
  const std::vector<std::string> expected{
      "a: ok", "b\"quoted\": the test process crashed with SIGSEGV while this test ran",
      "crash: SIGSEGV"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace runner
