/*
 * Writes the human-readable report, one line per test followed by sections of collected output and
 * a summary, to a Sink. With one thread test_started writes the start of the line and
 * test_finished completes it; with several, test_finished writes the whole line. Result lines pass
 * through write_result_line, which takes its sink as an argument so that they can be gathered in
 * memory first. The crash ending reuses the same code through a second writer aimed at an Ending,
 * with sections kept ready between calls.
 */
#include "runner/report/pretty.h"

#include <string>

#include "runner/report/report_helpers.h"

namespace runner {
namespace {

// Collects the pieces of a result line, so that a line without colours goes
// out in one write once its result is known: the same bytes as piece by
// piece, for a third of the calls.
class LineSink : public Sink {
 public:
  platform::Status write(std::string_view bytes) override {
    line += bytes;
    return {};
  }
  platform::Status flush() override { return {}; }
  std::string line;
};

}  // namespace

PrettyWriter::PrettyWriter(Sink& sink, const WriterSettings& settings)
    : sink_(sink),
      color_on_(settings.color_on),
      time_(settings.time),
      multi_threaded_(settings.multi_threaded),
      show_output_(settings.show_output) {}

// Copies the settings but writes to another sink and turns colours off, since the crash ending is
// kept as plain text.
PrettyWriter::PrettyWriter(const PrettyWriter& other, Sink& sink)
    : sink_(sink),
      color_on_(false),
      time_(other.time_),
      multi_threaded_(other.multi_threaded_),
      show_output_(other.show_output_) {}

void PrettyWriter::render_crash_ending(std::span<const CompletedTest> crashed,
                                       const RunTally& tally, Ending& ending) const {
  // What end_run writes, but for sections kept ready as the run goes.
  EndingSink sink(ending);
  // Its result lines land in the ending, formatted as in a normal run. With several threads they
  // include the test's name; with one thread the name was already written by test_started, so only
  // the rest of the line is added.
  PrettyWriter what_if(*this, sink);
  for (const CompletedTest& test : crashed) (void)what_if.test_finished(test, tally);
  if (show_output_) kept_successes_.add_to(ending, tally.successes);
  if (tally.failed != 0) {
    // The crashed tests are the last entries of tally.failures. Passing their number has them
    // rendered for this ending alone, so the kept section does not retain tests that may yet
    // finish normally.
    if (!tally.failures.empty()) kept_failures_.add_to(ending, tally.failures, crashed.size());
    if (!tally.time_failures.empty()) kept_time_failures_.add_to(ending, tally.time_failures);
  }
  (void)write_summary(sink, tally, false);
}

IoStatus PrettyWriter::begin_listing() { return {}; }

IoStatus PrettyWriter::list_entry(const TestDescriptor& desc, std::string_view kind_word) {
  return write_list_entry(sink_, desc, kind_word);
}

IoStatus PrettyWriter::end_listing(const ListTally& tally) {
  // The blank line separates the entries from the totals, so an empty listing goes without it.
  if (tally.tests + tally.benchmarks != 0) {
    if (auto s = write_plain(sink_, "\n"); !s) return s;
  }
  return write_plain(sink_, plural_phrase(tally.tests, "test") + ", " +
                                plural_phrase(tally.benchmarks, "benchmark") + "\n");
}

IoStatus PrettyWriter::begin_run(std::uint64_t test_count,
                                 std::optional<std::uint64_t> shuffle_seed) {
  return write_run_header(sink_, test_count, shuffle_seed);
}

IoStatus PrettyWriter::test_started(const TestDescriptor& desc) {
  // With several threads other results could arrive before this test's, and a prefix written now
  // would end up joined to the wrong one. The name then waits for write_result_line.
  if (multi_threaded_) return {};
  return write_prefix(sink_, desc);
}

IoStatus PrettyWriter::test_running_long(const TestDescriptor& desc) {
  return write_running_long(sink_, desc);
}

IoStatus PrettyWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  // Colour changes are calls on the sink made between pieces of text, so a coloured line has to go
  // to the real sink piece by piece.
  if (color_on_ && sink_.supports_color()) return write_result_line(sink_, test);
  LineSink line;
  (void)write_result_line(line, test);
  return write_plain(sink_, line.line);
}

IoStatus PrettyWriter::write_result_line(Sink& out, const CompletedTest& test) {
  if (multi_threaded_) {
    if (auto s = write_prefix(out, *test.desc); !s) return s;
  }
  if (auto s = write_outcome(out, test); !s) return s;
  if (auto s = write_time(out, test); !s) return s;
  return write_plain(out, "\n");
}

IoStatus PrettyWriter::end_run(const RunTally& tally) {
  // With show_output on, the successes section is requested even when there are no successes,
  // unlike the failure sections below, which are skipped when empty.
  if (show_output_) {
    if (auto s = write_results_section(sink_, tally.successes, "successes"); !s) return s;
  }
  if (tally.failed != 0) {
    if (!tally.failures.empty()) {
      if (auto s = write_results_section(sink_, tally.failures, "failures"); !s) return s;
    }
    if (!tally.time_failures.empty()) {
      if (auto s =
              write_results_section(sink_, tally.time_failures, "failures (time limit exceeded)");
          !s) {
        return s;
      }
    }
  }
  // The summary comes last and is written whether or not anything failed.
  return write_summary(sink_, tally, color_on_);
}

IoStatus PrettyWriter::write_prefix(Sink& out, const TestDescriptor& desc) {
  std::string prefix = "test ";
  prefix += display_name(desc.name);
  prefix += " ... ";
  return write_plain(out, prefix);
}

IoStatus PrettyWriter::write_outcome(Sink& out, const CompletedTest& test) {
  switch (test.outcome.kind) {
    case Outcome::kOk:
      if (auto s = write_colored(out, "ok", kGreen, color_on_); !s) return s;
      // The flaky note follows "ok" uncoloured, and only for a test that flaky() reports as such.
      return test.flaky() ? write_plain(out, flaky_note(test)) : IoStatus{};
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      return write_colored(out, "FAILED", kRed, color_on_);
    case Outcome::kIgnored: {
      std::string word = "ignored";
      if (const auto reason = ignore_reason(test)) {
        word += ", ";
        word += *reason;
      }
      return write_colored(out, word, kYellow, color_on_);
    }
    case Outcome::kTimeFailed:
      return write_colored(out, "FAILED (time limit exceeded)", kRed, color_on_);
    case Outcome::kBench:
      // A benchmark's line carries its measurement summary.
      return write_plain(out, "bench: " + test.outcome.message);
  }
  return {};
}

IoStatus PrettyWriter::write_time(Sink& out, const CompletedTest& test) {
  // Needs both the time setting and a measured time; otherwise not even the separating space is
  // written.
  if (!time_ || !test.exec_time) return {};
  if (auto s = write_plain(out, " "); !s) return s;
  std::string annotation = "<";
  annotation += seconds_3(*test.exec_time);
  annotation += "s>";
  // The limits depend on the test's kind, so the same duration can be coloured differently for a
  // unit and an integration test.
  const TimeThreshold& limits = time_->for_kind(test.desc->kind);
  // The critical limit is tested first because a time past it is normally past the warning limit
  // too and would otherwise turn yellow. With limits of 50 ms and 100 ms, 70 ms is yellow and
  // exactly 100 ms is red.
  if (*test.exec_time >= limits.critical) {
    return write_colored(out, annotation, kRed, color_on_);
  }
  if (*test.exec_time >= limits.warn) return write_colored(out, annotation, kYellow, color_on_);
  return write_plain(out, annotation);
}

}  // namespace runner
