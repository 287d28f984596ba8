// The compact human-readable report (--format terse, -q): one character per
// passing or ignored test, a line of its own per failure and per test that
// passed only on a retry ("{name} --- ok (flaky: ...)"), a progress count
// after every 87 characters; and the terse listing.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>

#include "runner/report/ending.h"
#include "runner/report/kept_section.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

class TerseWriter : public ReportWriter, public CrashEndingSource {
 public:
  // `sink` must outlive the writer. Reads colours and show_output; the terse
  // lines look the same whatever the worker count, and show no times.
  TerseWriter(Sink& sink, const WriterSettings& settings);

  IoStatus begin_listing() override;
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override;
  // Writes nothing: the terse listing has no closing count.
  IoStatus end_listing(const ListTally& tally) override;

  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_running_long(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

  // The crashed tests' lines, the failures and the summary, as the events
  // above write them from where the report stands, without colours.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

 private:
  // A copy of `other`, counts included, that writes to `sink` without colours.
  TerseWriter(const TerseWriter& other, Sink& sink);

  IoStatus write_result_char(std::string_view ch, int color);
  IoStatus write_progress();
  // "{name} --- {word}{note}\n" on a line of its own, `word` coloured.
  IoStatus write_named_line(const CompletedTest& test, std::string_view word, int color,
                            std::string_view note);

  Sink& sink_;
  bool color_on_;
  bool show_output_;
  std::uint64_t total_ = 0;
  std::uint64_t test_count_ = 0;   // results printed so far
  std::uint64_t test_column_ = 0;  // result characters on the current line
  // The sections of end_run, kept ready for the crash endings.
  mutable KeptSection kept_successes_{"successes"};
  mutable KeptSection kept_failures_{"failures"};
};

}  // namespace runner
