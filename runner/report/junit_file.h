// The JUnit document of XML_OUTPUT_FILE, laid out for build farms: unlike the
// `junit` format on standard output, every selected test has a testcase
// element, whatever became of it.
//
//   - passed: an empty testcase;
//   - failed: a failure element whose message is the first line of the
//     test's notice and whose text is the whole notice, then what the test
//     printed before it (GitLab and Jenkins show a failure's text alone);
//   - ignored: <skipped message="{the ignore message}"/>;
//   - never started because the run ended early (fail fast, an interrupt, a
//     crash): <skipped message="not run: {why}"/>;
//   - run again after failing (TEST_RUNNER_RETRIES): besides the above for
//     its last attempt, an element per attempt before it, flakyFailure when
//     it passed at last and rerunFailure when it never did, whose message
//     and text are the attempt's notice as a failure's are, and whose
//     system-out is what the attempt printed before its notice.
// The counts of the testsuite are those of its elements. `classname` is the
// test's suite, `name` its own name; every time is measured; the testsuite
// has a timestamp and a hostname.
//
// The tests that never started are found on the run's board, in the order
// the dispatcher starts them: the not-run elements are rendered once, in the
// reverse of that order, so that a crash ending (rendered ahead after every
// event) shares a prefix of them instead of rendering them again.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/board.h"
#include "runner/report/ending.h"
#include "runner/report/growing_text.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

struct JunitFileSettings {
  // The executable's name: the testsuite's name, and the classname of a test
  // without a suite of its own.
  std::string executable;
  std::string hostname;  // XmlOutputFile::create puts in the machine's
  // Passing tests that printed get a system-out element too.
  bool show_output = false;
};

class JunitFileWriter : public RunEvents, public CrashEndingSource {
 public:
  // `sink` must outlive the writer.
  JunitFileWriter(Sink& sink, JunitFileSettings settings);

  // The run's board, read for the tests never started; without one only the
  // reported tests are listed.
  void watch_board(std::shared_ptr<const Board> board) { board_ = std::move(board); }

  // Writes the XML declaration and notes the time for the timestamp.
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  // Renders the result's test case and keeps it for the end.
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  // Writes the rest of the document, the tests never started as not run.
  IoStatus end_run(const RunTally& tally) override;

  // The rest of the document after the declaration: the crashed tests as
  // failures after the finished ones, then those never started.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

 private:
  struct Counts {
    std::uint64_t tests = 0;
    std::uint64_t failures = 0;
    std::uint64_t skipped = 0;
  };

  template <typename Text, typename Output>
  void write_testcase(const CompletedTest& test, Text&& text, Output&& output) const;
  std::string testcase_open(const TestDescriptor& desc, std::chrono::nanoseconds time) const;
  std::string suite_open(const Counts& counts, std::chrono::nanoseconds elapsed) const;
  static void count(const CompletedTest& test, Counts& counts);
  // The tests of the run's list not yet started, in the dispatcher's order.
  std::vector<std::size_t> never_started() const;
  std::string not_run_case(const TestDescriptor& desc, std::string_view reason) const;
  // Renders not_run_ once the dispatcher's order is known.
  void render_not_run() const;

  Sink& sink_;
  JunitFileSettings settings_;
  std::shared_ptr<const Board> board_;
  std::string timestamp_;
  Counts counts_;  // of the reported tests
  std::uint64_t started_ = 0;
  GrowingText cases_;
  // The crash endings' not-run elements, last-started first, and the length
  // of the text after each element.
  mutable GrowingText not_run_;
  mutable std::vector<GrowingText::Length> not_run_ends_;
  mutable bool not_run_rendered_ = false;
};

// The classname of `desc` in the XML_OUTPUT_FILE document: its suite where
// the table gives one, else `executable`. The test's `name` there is its
// own, without the suite (junit_case_name).
std::string_view junit_file_classname(const TestDescriptor& desc, std::string_view executable);

// The program's name as its command line's first argument gives it, without
// its folder or a ".exe": the suite of the XML_OUTPUT_FILE document. "test"
// when that leaves nothing.
std::string junit_suite_name(std::string_view argv0);

// An ISO 8601 date and time in UTC, to the second, without a zone
// ("2027-01-03T20:12:56"), as JUnit timestamps are written.
std::string junit_timestamp(std::chrono::system_clock::time_point when);

}  // namespace runner
