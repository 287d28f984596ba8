// The default human-readable report: one line per test, then the sections of
// captured output and the summary; and the listing for --list in the pretty
// and junit formats.
//
// A single-threaded run writes "test {name} ... " when the test starts, so
// that what a test prints with capture off stands between it and the result;
// a multi-threaded run writes the whole line when the result arrives.
#pragma once

#include "platform/requires_cxx20.h"

#include <optional>

#include "runner/options.h"
#include "runner/report/ending.h"
#include "runner/report/kept_section.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

class PrettyWriter : public ReportWriter, public CrashEndingSource {
 public:
  // `sink` must outlive the writer. Reads every setting: colours, time
  // annotations, the multi-threaded line form and show_output.
  PrettyWriter(Sink& sink, const WriterSettings& settings);

  IoStatus begin_listing() override;
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override;
  IoStatus end_listing(const ListTally& tally) override;

  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_running_long(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

  // The crashed tests' result lines, the sections and the summary, as the
  // events above write them, without colours.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

 private:
  // A copy of `other` that writes to `sink` without colours.
  PrettyWriter(const PrettyWriter& other, Sink& sink);

  // The result line's pieces, written to `out`.
  IoStatus write_result_line(Sink& out, const CompletedTest& test);
  IoStatus write_prefix(Sink& out, const TestDescriptor& desc);
  IoStatus write_outcome(Sink& out, const CompletedTest& test);
  IoStatus write_time(Sink& out, const CompletedTest& test);

  Sink& sink_;
  bool color_on_;
  std::optional<TimeOptions> time_;
  bool multi_threaded_;
  bool show_output_;
  // The sections of end_run, kept ready for the crash endings.
  mutable KeptSection kept_successes_{"successes"};
  mutable KeptSection kept_failures_{"failures"};
  mutable KeptSection kept_time_failures_{"failures (time limit exceeded)"};
};

}  // namespace runner
