/*
 * Prints a run as single characters that share a line, and breaks that line when a result needs
 * one of its own. test_finished chooses between write_result_char and write_named_line; both raise
 * the count that write_progress prints against the total from begin_run, so begin_run has to come
 * first. A crash ending replays test_finished on a copy of the writer, which leaves the live
 * counts as they are.
 */
#include "runner/report/terse.h"

#include <string>

#include "runner/report/report_helpers.h"

namespace runner {
namespace {

// A progress line follows the 87th character of a line, which keeps each
// line of dots and its count within 100 columns.
constexpr std::uint64_t kLineWidth = 88;

}  // namespace

TerseWriter::TerseWriter(Sink& sink, const WriterSettings& settings)
    : sink_(sink), color_on_(settings.color_on), show_output_(settings.show_output) {}

// The kept sections are not copied: the copy gets fresh ones of its own, and render_crash_ending
// adds those of the original writer.
TerseWriter::TerseWriter(const TerseWriter& other, Sink& sink)
    : sink_(sink),
      color_on_(false),
      show_output_(other.show_output_),
      total_(other.total_),
      test_count_(other.test_count_),
      test_column_(other.test_column_) {}

void TerseWriter::render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                      Ending& ending) const {
  // What end_run writes, but for sections kept ready as the run goes.
  EndingSink sink(ending);
  // The copy starts at the live column and count, so the first crashed test's line closes a
  // half-filled line of dots just as a real result would.
  TerseWriter what_if(*this, sink);
  for (const CompletedTest& test : crashed) (void)what_if.test_finished(test, tally);
  if (show_output_) kept_successes_.add_to(ending, tally.successes);
  if (tally.failed != 0) kept_failures_.add_to(ending, tally.failures, crashed.size());
  (void)write_summary(sink, tally, false);
}

IoStatus TerseWriter::begin_listing() { return {}; }

IoStatus TerseWriter::list_entry(const TestDescriptor& desc, std::string_view kind_word) {
  return write_list_entry(sink_, desc, kind_word);
}

IoStatus TerseWriter::end_listing(const ListTally& /*tally*/) { return {}; }

IoStatus TerseWriter::begin_run(std::uint64_t test_count,
                                std::optional<std::uint64_t> shuffle_seed) {
  total_ = test_count;
  return write_run_header(sink_, test_count, shuffle_seed);
}

IoStatus TerseWriter::test_started(const TestDescriptor& /*desc*/) { return {}; }

IoStatus TerseWriter::test_running_long(const TestDescriptor& desc) {
  return write_running_long(sink_, desc);
}

IoStatus TerseWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  switch (test.outcome.kind) {
    case Outcome::kOk:
      if (test.flaky()) return write_named_line(test, "ok", kGreen, flaky_note(test));
      return write_result_char(".", kGreen);
    case Outcome::kBench:
      return write_result_char(".", kGreen);
    case Outcome::kIgnored:
      return write_result_char("i", kYellow);
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
    case Outcome::kTimeFailed:
      break;
  }
  return write_named_line(test, "FAILED", kRed, "");
}

IoStatus TerseWriter::write_named_line(const CompletedTest& test, std::string_view word, int color,
                                       std::string_view note) {
  // A partly filled line is closed before this test is counted: after 3 dots of 10 tests it ends
  // in " 3/10", the name starts a new line, and this result is the 4th in the next count.
  if (test_column_ != 0) {
    if (auto s = write_progress(); !s) return s;
  }
  ++test_count_;
  std::string name = display_name(test.desc->name);
  name += " --- ";
  if (auto s = write_plain(sink_, name); !s) return s;
  if (auto s = write_colored(sink_, word, color, color_on_); !s) return s;
  return write_plain(sink_, std::string(note) + "\n");
}

IoStatus TerseWriter::end_run(const RunTally& tally) {
  if (show_output_) {
    if (auto s = write_results_section(sink_, tally.successes, "successes"); !s) return s;
  }
  // Time-limit failures are counted in the summary but not listed here.
  if (tally.failed != 0) {
    if (auto s = write_results_section(sink_, tally.failures, "failures"); !s) return s;
  }
  return write_summary(sink_, tally, color_on_);
}

IoStatus TerseWriter::write_result_char(std::string_view ch, int color) {
  // Count and column move only once the character is written, so a failed write leaves both
  // unchanged.
  if (auto s = write_colored(sink_, ch, color, color_on_); !s) return s;
  ++test_count_;
  ++test_column_;
  // The column goes back to 0 in write_progress, so with 200 passing tests the first line ends in
  // " 87/200" and the second in " 174/200".
  if (test_column_ % kLineWidth == kLineWidth - 1) return write_progress();
  return {};
}

IoStatus TerseWriter::write_progress() {
  test_column_ = 0;
  std::string line = " ";
  line += std::to_string(test_count_);
  line += '/';
  line += std::to_string(total_);
  line += '\n';
  return write_plain(sink_, line);
}

}  // namespace runner
