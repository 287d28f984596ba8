// The `json` report: one JSON object per line for every event of a run or a
// listing, for tools that follow a run as it happens.
//
// Each line is formatted whole and handed to the sink in one write, then
// flushed, so report lines never interleave with each other. Members stand in
// a fixed order with fixed spacing ("{ \"type\": \"suite\", ... }") so that
// line-oriented tools can match them without a JSON parser. Strings are
// decoded lossily as UTF-8 and escaped with json_escape.
//
// When the run retries failed tests (TEST_RUNNER_RETRIES), the result line
// of a test that took more than one attempt has "attempts": N after its
// event (and its exec_time), and "flaky": true when it passed; the final
// line has "flaky": N after "filtered_out" when any test was.
#pragma once

#include "platform/requires_cxx20.h"

#include "runner/report/ending.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

class JsonWriter : public ReportWriter, public CrashEndingSource {
 public:
  // `sink` must outlive the writer. Reads show_output only: with it, passing
  // tests' output is included in their result lines too (failing tests'
  // output always is).
  JsonWriter(Sink& sink, const WriterSettings& settings)
      : sink_(sink), show_output_(settings.show_output) {}

  // Every operation writes exactly one line and returns the sink's first
  // write or flush error.
  IoStatus begin_listing() override;
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override;
  IoStatus end_listing(const ListTally& tally) override;

  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_running_long(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  // The final line's event is "ok" when the run succeeded, else "failed".
  IoStatus end_run(const RunTally& tally) override;

  // A failed result line per crashed test and the final line, as the
  // events above write them.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

 private:
  IoStatus write_line(const std::string& line);

  Sink& sink_;
  bool show_output_;
};

}  // namespace runner
