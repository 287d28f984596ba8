// The `junit` report: one JUnit XML document for build servers, written when
// the run ends.
//
// The XML declaration goes out when the run begins and the rest of the
// document, on the same line, only at the end, so a run cut short by an I/O
// error leaves just the declaration. Names and messages are escaped as
// attribute values and captured output becomes single-line CDATA (escape.h),
// so the document stays well-formed whatever a test printed. A test run
// again after failing (TEST_RUNNER_RETRIES) has one element per failed
// attempt before its last, with the attempt's message and output:
// flakyFailure when it passed at last, rerunFailure when it never did, as
// JUnit's schema and Jenkins read them. Listings are
// printed in the pretty form (runner/report/formats.h), so this writer has
// no listing events.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <string>
#include <vector>

#include "runner/report/ending.h"
#include "runner/report/growing_text.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

class JunitWriter : public ReportWriter, public CrashEndingSource {
 public:
  // `sink` must outlive the writer. Reads show_output only: with it, passing
  // tests that printed get a system-out element too.
  JunitWriter(Sink& sink, const WriterSettings& settings)
      : sink_(sink), show_output_(settings.show_output) {}

  // Writes the XML declaration, without a line break.
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  // test_started and test_running_long write nothing.
  // Renders the result's test case and keeps it for the end; writes nothing.
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  // Writes the rest of the document and flushes; returns the sink's first
  // error.
  IoStatus end_run(const RunTally& tally) override;

  // The rest of the document after the declaration, the crashed tests as
  // failures after the finished ones; the finished test cases are shared,
  // not copied.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

 private:
  // Hands the test case of `test` on in pieces: its markup to `text`, its
  // captured output (which becomes CDATA) to `output`. Nothing for an
  // ignored test.
  template <typename Text, typename Output>
  void write_testcase(const CompletedTest& test, Text&& text, Output&& output) const;

  Sink& sink_;
  bool show_output_;
  // The test cases of the results so far, in arrival order, with their
  // outputs shared.
  GrowingText cases_;
};

// The classname attribute for a test kind: "unit", "integration", "doctest"
// or "unknown".
std::string_view junit_classname(TestKind kind);

// The name attribute of a test: its name, less its suite and the separator
// after it when it has a suite (whose name is then the classname).
std::string_view junit_case_name(const TestDescriptor& desc);

}  // namespace runner
