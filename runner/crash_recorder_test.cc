#include "runner/crash_recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/test_scratch_dir.h"
#include "runner/board.h"
#include "runner/report/formats.h"
#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"
#include "runner/report/xml_output_file.h"

namespace runner {
namespace {

using testing::completed;
using testing::make_desc;

constexpr std::string_view kCause = "SIGSEGV (segmentation fault)";

// The run's time in the summary and the final event differs between the
// render and the real end; everything else must not.
std::string without_run_time(const std::string& text) {
  static const std::regex finished("finished in [0-9.]+s");
  static const std::regex json_time("\"exec_time\": [0-9.]+ \\}");
  return std::regex_replace(std::regex_replace(text, finished, "finished in Ts"), json_time,
                            "\"exec_time\": T }");
}

const TestDescriptor kPasses = make_desc("a_passes");
const TestDescriptor kFails = make_desc("h_fails");
const TestDescriptor kCrashes = make_desc("b_segfaults");
const TestDescriptor kAlsoRuns = make_desc("c_runs_beside");

struct EndingCase {
  const char* label;
  Format format;
  bool multi_threaded;
  bool show_output;
};

constexpr EndingCase kEndingCases[] = {
    {"pretty", Format::kPretty, false, false},
    {"pretty, 2 workers", Format::kPretty, true, false},
    {"pretty, show output", Format::kPretty, true, true},
    {"terse", Format::kTerse, true, false},
    {"json", Format::kJson, true, false},
    {"json, show output", Format::kJson, true, true},
    {"junit", Format::kJunit, true, false},
    {"junit, show output", Format::kJunit, true, true},
};

// Which tests in flight had finished on their threads when the process
// crashed, their results still on the way to the coordinator: bit i for the
// i-th test in flight.
struct FinishedCase {
  const char* label;
  unsigned finished;
};

constexpr FinishedCase kFinishedCases[] = {
    {"every test running", 0b00},
    {"the first finished", 0b01},
    {"the second finished", 0b10},
    {"every test finished", 0b11},
};

// The dispatcher's part in a run of the tests above: the board brought up
// to date before each event, as the dispatcher does.
class BoardedRun {
 public:
  BoardedRun() { board->begin_run(tests_); }

  std::size_t id(const TestDescriptor& desc) const {
    for (std::size_t id = 0; id < tests_.size(); ++id) {
      if (tests_[id].name == desc.name) return id;
    }
    ADD_FAILURE() << desc.name << " is not in the run";
    return 0;
  }
  IoStatus started(RunEvents& events, const TestDescriptor& desc) {
    board->start(id(desc));
    return events.test_started(desc);
  }
  IoStatus finished(RunEvents& events, const CompletedTest& test, const RunTally& before) {
    board->reported(id(*test.desc));
    return events.test_finished(test, before);
  }
  // The test's worker is done: its result is on the way to the coordinator.
  void queue(const TestDescriptor& desc) { board->queue(id(desc)); }

  const std::shared_ptr<Board> board = std::make_shared<Board>();

 private:
  const std::vector<TestDescriptor> tests_ = {kPasses, kCrashes, kAlsoRuns, kFails};
};

// The ending rendered while tests are in flight is exactly what the writer
// writes when those tests then arrive failed with the crash's message (the
// message of a finished test for those whose results were queued) and the
// run ends: the render shares the events' code and leaves the writer as it
// was. Only the tests that were running get a notice.
TEST(CrashRecorder, EndingEqualsWhatTheWriterWritesForTheSameEnd) {
  for (const EndingCase& c : kEndingCases) {
    for (const FinishedCase& f : kFinishedCases) {
      std::vector<const TestDescriptor*> in_flight = {&kCrashes};
      if (c.multi_threaded) in_flight.push_back(&kAlsoRuns);
      if (f.finished >> in_flight.size() != 0) continue;  // no such test in flight
      SCOPED_TRACE(std::string(c.label) + "; " + f.label);
      MemorySink sink;
      WriterSettings settings;
      settings.multi_threaded = c.multi_threaded;
      settings.show_output = c.show_output;
      const RunReport report = make_run_report(c.format, sink, settings);
      BoardedRun run;
      CrashRecorder recorder(*report.writer, run.board, {{report.crash_ending, nullptr}},
                             c.show_output);
      RunTally tally;
      tally.total = 4;
      tally.filtered_out = 2;
      std::vector<CompletedTest> finished = {
          completed(kPasses, Outcome::kOk, "printed <&> \"quoted\"\n"),
          completed(kFails, Outcome::kFailedMsg, "failing output\n",
                    "assertion failed: 1 + 1 == 3")};
      ASSERT_TRUE(recorder.begin_run(4, std::nullopt).ok());
      for (CompletedTest& test : finished) {
        ASSERT_TRUE(run.started(recorder, *test.desc).ok());
        ASSERT_TRUE(run.finished(recorder, test, tally).ok());
        tally.add(test);
      }
      for (const TestDescriptor* desc : in_flight) ASSERT_TRUE(run.started(recorder, *desc).ok());
      for (std::size_t i = 0; i < in_flight.size(); ++i) {
        if ((f.finished >> i) & 1) run.queue(*in_flight[i]);
      }

      const std::string crash = recorder.crash_text(kCause);
      const std::size_t written = sink.text().size();
      std::string notice;
      for (std::size_t i = 0; i < in_flight.size(); ++i) {
        const TestDescriptor& desc = *in_flight[i];
        const bool was_finished = (f.finished >> i) & 1;
        const CompletedTest failed =
            completed(desc, Outcome::kFailedMsg, "",
                      was_finished ? finished_crash_message(kCause) : crash_message(kCause));
        ASSERT_TRUE(report.writer->test_finished(failed, tally).ok());
        tally.add(failed);
        if (!was_finished) {
          notice += "\nthread '" + std::string(desc.name) + "' panicked at :0:0:\n" +
                    crash_message(kCause) + "\n";
        }
      }
      ASSERT_TRUE(report.writer->end_run(tally).ok());
      const std::string ending = sink.text().substr(written);
      EXPECT_EQ(without_run_time(crash), without_run_time(notice + ending));
    }
  }
}

// The run did not reach its end: its verdict fails even with every test
// reported passed, as an interrupted run's does.
TEST(CrashRecorder, NothingInFlightEndsTheReportFailedWithoutANotice) {
  MemorySink sink;
  const RunReport report = make_run_report(Format::kJson, sink, {});
  BoardedRun run;
  CrashRecorder recorder(*report.writer, run.board, {{report.crash_ending, nullptr}}, false);
  EXPECT_EQ(recorder.crash_text(kCause), "") << "before the run there is nothing to finish";
  ASSERT_TRUE(recorder.begin_run(1, std::nullopt).ok());
  ASSERT_TRUE(run.started(recorder, kPasses).ok());
  RunTally tally;
  tally.total = 1;
  ASSERT_TRUE(run.finished(recorder, completed(kPasses, Outcome::kOk), tally).ok());
  EXPECT_EQ(
      without_run_time(recorder.crash_text(kCause)),
      "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 1, \"failed\": 0, \"ignored\": 0, "
      "\"measured\": 0, \"filtered_out\": 0, \"exec_time\": T }\n");
  tally.passed = 1;
  ASSERT_TRUE(recorder.end_run(tally).ok());
  EXPECT_EQ(recorder.crash_text(kCause), "") << "a finished report needs nothing more";
}

TEST(CrashRecorder, ACrashInTheFirstTestCountsTheTestsFilteredOut) {
  MemorySink sink;
  const RunReport report = make_run_report(Format::kJson, sink, {});
  BoardedRun run;
  CrashRecorder recorder(*report.writer, run.board, {{report.crash_ending, nullptr}}, false, 6);
  ASSERT_TRUE(recorder.begin_run(4, std::nullopt).ok());
  ASSERT_TRUE(run.started(recorder, kFails).ok());
  EXPECT_NE(recorder.crash_text(kCause).find("\"filtered_out\": 2,"), std::string::npos)
      << recorder.crash_text(kCause);
}

// A failing test's output is in the console's ending as a share of the
// result's bytes, not a copy, so that a test that printed a gigabyte is held
// once by the run however often its ending is rendered ahead.
TEST(CrashRecorder, TheConsoleEndingSharesAFailingTestsOutput) {
  for (const Format format : {Format::kPretty, Format::kTerse}) {
    SCOPED_TRACE(format == Format::kPretty ? "pretty" : "terse");
    MemorySink sink;
    const RunReport report = make_run_report(format, sink, {});
    RunTally tally;
    tally.total = 1;
    const CompletedTest failed = completed(kFails, Outcome::kFailed, std::string(1 << 20, 'x'));
    tally.add(failed);
    Ending ending;
    report.crash_ending->render_crash_ending({}, tally, ending);
    bool shared = false;
    ending.write(kCause, [&](std::string_view piece) {
      shared = shared || piece.data() == failed.stdout_bytes.view().data();
    });
    EXPECT_TRUE(shared) << "the output was copied into the ending";
    EXPECT_NE(ending.str(kCause).find(failed.stdout_bytes.view()), std::string::npos);
  }
}

// A consumer that fails its test_started: the recorder must not count the
// test in flight, and the error goes back to the run.
TEST(CrashRecorder, AFailedEventIsNotRecorded) {
  MemorySink sink;
  sink.fail_after(0);
  const RunReport report = make_run_report(Format::kJson, sink, {});
  BoardedRun run;
  CrashRecorder recorder(*report.writer, run.board, {{report.crash_ending, nullptr}}, false);
  EXPECT_FALSE(recorder.begin_run(1, std::nullopt).ok());
  EXPECT_FALSE(run.started(recorder, kCrashes).ok());
  EXPECT_EQ(recorder.crash_text(kCause).find("b_segfaults"), std::string::npos);
}

std::string read_text(const std::string& path) {
  auto text = platform::read_file(path);
  return text.ok() ? *text : "<unreadable>";
}

// XML_OUTPUT_FILE: a whole document under the name, never a half one; the
// crash path writes the rest and renames too, with the message the crash
// handler chose for the test in flight.
TEST(XmlOutputFile, TheDocumentAppearsWholeAfterTheEndOrACrash) {
  enum class End { kNormal, kCrash, kCrashAfterTheTestFinished };
  struct Case {
    const char* label;
    End end;
    const char* message;
  };
  const Case cases[] = {
      {"normal end", End::kNormal,
       "the test process crashed with SIGSEGV (segmentation fault) while this test ran"},
      {"crash", End::kCrash,
       "the test process crashed with SIGSEGV (segmentation fault) while this test ran"},
      {"crash after the test finished", End::kCrashAfterTheTestFinished,
       "the test process crashed with SIGSEGV (segmentation fault) after this test finished, "
       "before its result was reported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::TestScratchDir dir;
    const std::string path = dir.at("report.xml");
    JunitFileSettings settings;
    settings.executable = "table";
    settings.hostname = "here";
    auto created = XmlOutputFile::create(path, settings);
    ASSERT_TRUE(created.ok());
    XmlOutputFile& xml = **created;
    BoardedRun run;
    CrashRecorder recorder(xml, run.board, {{&xml, &xml.file()}}, false);
    RunTally tally;
    tally.total = 2;
    ASSERT_TRUE(recorder.begin_run(2, std::nullopt).ok());
    ASSERT_TRUE(run.started(recorder, kPasses).ok());
    ASSERT_TRUE(run.finished(recorder, completed(kPasses, Outcome::kOk), tally).ok());
    tally.add(completed(kPasses, Outcome::kOk));
    ASSERT_TRUE(run.started(recorder, kCrashes).ok());
    EXPECT_FALSE(platform::path_exists(path)) << "no document before the run ends";
    EXPECT_TRUE(platform::path_exists(path + ".tmp"));
    if (c.end == End::kNormal) {
      const CompletedTest failed = completed(kCrashes, Outcome::kFailedMsg, "", c.message);
      ASSERT_TRUE(run.finished(recorder, failed, tally).ok());
      tally.add(failed);
      ASSERT_TRUE(recorder.end_run(tally).ok());
    } else {
      if (c.end == End::kCrashAfterTheTestFinished) run.queue(kCrashes);
      recorder.write_crash(kCause);
    }
    EXPECT_FALSE(platform::path_exists(path + ".tmp"));
    // The run's time and timestamp vary.
    const std::string text = std::regex_replace(
        std::regex_replace(read_text(path), std::regex(" time=\"[0-9.]+\""), " time=\"T\""),
        std::regex("timestamp=\"[0-9T:-]+\""), "timestamp=\"S\"");
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"table\" tests=\"2\" failures=\"1\" errors=\"0\" time=\"T\">\n"
              "<testsuite name=\"table\" tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\" "
              "time=\"T\" timestamp=\"S\" hostname=\"here\" id=\"0\" package=\"table\">\n"
              "<testcase classname=\"table\" name=\"a_passes\" time=\"T\"/>\n"
              "<testcase classname=\"table\" name=\"b_segfaults\" time=\"T\">"
              "<failure message=\"" +
                  std::string(c.message) + "\" type=\"assert\"><![CDATA[" + c.message +
                  "]]>&#xA;<![CDATA[]]></failure></testcase>\n</testsuite>\n</testsuites>\n");
  }
}

TEST(XmlOutputFile, ADirectoryThatIsNotThereIsAnError) {
  platform::TestScratchDir dir;
  EXPECT_FALSE(XmlOutputFile::create(dir.at("missing/report.xml"), {}).ok());
}

}  // namespace
}  // namespace runner
