/*
 * Builds an XML test report in two stages. The declaration goes out when the run begins and each
 * finished test is rendered into cases_ as it arrives; end_run then writes the suite header, whose
 * counts are known only by then, the stored cases and an element for each test never reached. The
 * crash ending puts the same layout together from the same helpers, but into an Ending instead of
 * the sink. begin_run has to come first, because the header carries the timestamp it sets, and
 * test_started feeds the number from which the crash ending works out how many tests still wait.
 */
#include "runner/report/junit_file.h"

#include <algorithm>
#include <cstdio>

#include "runner/report/duration.h"
#include "runner/report/escape.h"
#include "runner/report/junit.h"

namespace runner {
namespace {

constexpr std::string_view kCrashNotRun = "not run: the test process crashed";
// A run that ended its report with tests never started, and no word on why.
constexpr std::string_view kEndedNotRun = "not run: the run ended before this test started";

// The first line of `text`.
std::string_view first_line(std::string_view text) {
  // Without a line break find returns npos, the largest value, so min picks the size and the whole
  // text is the line.
  return text.substr(0, std::min(text.find('\n'), text.size()));
}

// Where the failure notice of test `name` starts in what it printed, when it
// is there: its head, "thread '{name}' ... panicked at ...".
std::string_view::size_type find_notice(std::string_view output, std::string_view name) {
  // The closing quote is part of the head so that test 'a' does not match the notice of a test
  // 'ab'.
  const std::string head = "thread '" + std::string(name) + "'";
  for (std::string_view::size_type at = output.find(head); at != std::string_view::npos;
       at = output.find(head, at + 1)) {
    // A match counts only at the start of a line that also has the panic words, so a test that
    // merely prints the head in mid-line is passed over and the search resumes one character
    // later.
    const bool line_start = at == 0 || output[at - 1] == '\n';
    const std::string_view line = first_line(output.substr(at));
    if (line_start && line.find(" panicked at ") != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}

// A failure as the document shows it: its notice, and what the test
// printed before the notice, each without its final line breaks.
struct FailureText {
  std::string notice;
  // A view into the printed output handed to failure_text, so that output must outlive this
  // struct; the notice is a copy of its own.
  std::string_view before;
};

// The notice is the outcome's message, or the one the test printed when it
// failed (which runs to the end of what it printed), else a word.
FailureText failure_text(const Outcome& outcome, std::string_view printed, std::string_view name) {
  // Everything printed counts as "before" unless the notice is found inside it, so a message or
  // timeout failure keeps its full output there.
  FailureText failure{{}, printed};
  if (outcome.kind == Outcome::kFailedMsg) {
    failure.notice = outcome.message;
  } else if (outcome.kind == Outcome::kTimeFailed) {
    failure.notice = "time limit exceeded";
  } else if (const auto at = find_notice(printed, name); at != std::string_view::npos) {
    // With "log\nthread 'a' panicked at x\n" the split falls at 4: the notice becomes "thread 'a'
    // panicked at x" and before becomes "log", once the loops below have trimmed both.
    failure.notice = printed.substr(at);
    failure.before = printed.substr(0, at);
  } else {
    failure.notice = "the test failed";
  }
  while (!failure.before.empty() && failure.before.back() == '\n') failure.before.remove_suffix(1);
  while (!failure.notice.empty() && failure.notice.back() == '\n') failure.notice.pop_back();
  return failure;
}

std::string failure_attributes(const FailureText& failure, const Outcome& outcome) {
  return " message=\"" + xml_attribute_escape(first_line(failure.notice)) + "\" type=\"" +
         (outcome.kind == Outcome::kTimeFailed ? "timeout" : "assert") + "\"";
}

// The attempts before the last of a test run again, each an element named
// after how the test ended (flakyFailure when it passed at last,
// rerunFailure when it never did): its notice as the text, as a failure's,
// and what it printed before as its system-out, where Jenkins reads it.
template <typename Text, typename Output>
void write_attempts_with_notices(const CompletedTest& test, Text&& text, Output&& output) {
  const std::string tag = test.flaky() ? "flakyFailure" : "rerunFailure";
  for (const FailedAttempt& attempt : test.failed_attempts) {
    const FailureText failure =
        failure_text(attempt.outcome, attempt.output.view(), test.desc->name);
    text("<" + tag + failure_attributes(failure, attempt.outcome) + ">");
    output(CapturedOutput(failure.notice + "\n"));
    if (!failure.before.empty()) {
      text("<system-out>");
      output(CapturedOutput(std::string(failure.before) + "\n"));
      text("</system-out>");
    }
    text("</" + tag + ">\n");
  }
}

}  // namespace

std::string_view junit_file_classname(const TestDescriptor& desc, std::string_view executable) {
  // The result may view into either argument, so both must outlive it.
  return desc.suite.empty() ? executable : desc.suite;
}

std::string junit_suite_name(std::string_view argv0) {
  // Both separators are looked for, whatever the platform: "C:\bin/foo.exe" gives "foo", and a
  // path ending in a separator leaves nothing and ends as "test".
  if (const auto slash = argv0.find_last_of("/\\"); slash != std::string_view::npos) {
    argv0.remove_prefix(slash + 1);
  }
  // The size check keeps a file named just ".exe" from being stripped to nothing.
  if (argv0.size() > 4 && argv0.ends_with(".exe")) argv0.remove_suffix(4);
  return argv0.empty() ? std::string("test") : std::string(argv0);
}

std::string junit_timestamp(std::chrono::system_clock::time_point when) {
  // floor rounds towards the past even before 1970, so the time of day below is never negative.
  // For example, 90061 seconds after the epoch is day 1 and 3661 seconds, giving
  // 1970-01-02T01:01:01.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
  const auto days = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date{days};
  const std::chrono::hh_mm_ss time{seconds - days};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

JunitFileWriter::JunitFileWriter(Sink& sink, JunitFileSettings settings)
    : sink_(sink), settings_(std::move(settings)) {}

IoStatus JunitFileWriter::begin_run(std::uint64_t /*test_count*/,
                                    std::optional<std::uint64_t> /*shuffle_seed*/) {
  // Taken now because the header that shows it is written only at the end, when the clock would
  // give the finish time.
  timestamp_ = junit_timestamp(std::chrono::system_clock::now());
  return write_plain(sink_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

IoStatus JunitFileWriter::test_started(const TestDescriptor& /*desc*/) {
  ++started_;
  return {};
}

IoStatus JunitFileWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  count(test, counts_);
  write_testcase(
      test, [this](std::string_view text) { cases_.append(text); },
      [this](const CapturedOutput& output) { cases_.append_cdata(output); });
  return {};
}

void JunitFileWriter::count(const CompletedTest& test, Counts& counts) {
  // Called once per test, not per attempt, so a test that failed twice and then passed adds one to
  // tests and nothing to failures.
  ++counts.tests;
  if (test.outcome.is_failure()) ++counts.failures;
  if (test.outcome.kind == Outcome::kIgnored) ++counts.skipped;
}

std::string JunitFileWriter::testcase_open(const TestDescriptor& desc,
                                           std::chrono::nanoseconds time) const {
  // The tag is left without its ">" so that the caller can close it as an empty element or go on
  // with children.
  return "<testcase classname=\"" +
         xml_attribute_escape(junit_file_classname(desc, settings_.executable)) + "\" name=\"" +
         xml_attribute_escape(junit_case_name(desc)) + "\" time=\"" + format_duration(time) + "\"";
}

template <typename Text, typename Output>
void JunitFileWriter::write_testcase(const CompletedTest& test, Text&& text,
                                     Output&& output) const {
  const TestDescriptor& desc = *test.desc;
  text(testcase_open(desc, test.exec_time.value_or(test.run_time)));
  const std::string_view printed = test.stdout_bytes.view();
  switch (test.outcome.kind) {
    case Outcome::kOk:
    case Outcome::kBench: {
      const bool shows_output = settings_.show_output && !printed.empty();
      // A test that passed on a retry needs a body for its earlier attempts even when its output
      // is not shown.
      if (!shows_output && test.failed_attempts.empty()) {
        text("/>\n");
        return;
      }
      text(">\n");
      write_attempts_with_notices(test, text, output);
      if (shows_output) {
        text("<system-out>");
        output(test.stdout_bytes);
        text("</system-out>");
      }
      text("</testcase>\n");
      return;
    }
    case Outcome::kIgnored:
      text("><skipped message=\"" + xml_attribute_escape(desc.ignore_message.value_or("")) +
           "\"/></testcase>\n");
      return;
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
    case Outcome::kTimeFailed:
      break;
  }
  const FailureText failure = failure_text(test.outcome, printed, desc.name);
  text("><failure" + failure_attributes(failure, test.outcome) + ">");
  // A notice "boom" after a printed "log" becomes "boom\n\nlog\n": the notice leads, and a blank
  // line sets off the earlier output.
  std::string body = failure.notice;
  if (!failure.before.empty()) {
    body += "\n\n";
    body += failure.before;
  }
  body += '\n';
  output(CapturedOutput(std::move(body)));
  text("</failure>");
  if (!test.failed_attempts.empty()) {
    text("\n");
    write_attempts_with_notices(test, text, output);
  }
  text("</testcase>\n");
}

std::string JunitFileWriter::suite_open(const Counts& counts,
                                        std::chrono::nanoseconds elapsed) const {
  const std::string name = xml_attribute_escape(settings_.executable);
  // Shared by both opening tags, since the document holds a single suite; timeouts are counted
  // among the failures, which leaves errors at 0.
  const std::string numbers = " tests=\"" + std::to_string(counts.tests) + "\" failures=\"" +
                              std::to_string(counts.failures) + "\" errors=\"0\"";
  const std::string time = " time=\"" + format_duration(elapsed) + "\"";
  return "<testsuites name=\"" + name + "\"" + numbers + time + ">\n<testsuite name=\"" + name +
         "\"" + numbers + " skipped=\"" + std::to_string(counts.skipped) + "\"" + time +
         " timestamp=\"" + timestamp_ + "\" hostname=\"" +
         xml_attribute_escape(settings_.hostname) + "\" id=\"0\" package=\"" + name + "\">\n";
}

// The end of the document, after the last test case.
constexpr std::string_view kFileEnd = "</testsuite>\n</testsuites>\n";

// A test the run never reached: skipped, saying why, unless it is one the
// run would only have reported as ignored, which says so whatever ended the
// run first.
std::string JunitFileWriter::not_run_case(const TestDescriptor& desc,
                                          std::string_view reason) const {
  const std::string message =
      desc.ignored ? std::string(desc.ignore_message.value_or("")) : std::string(reason);
  return testcase_open(desc, std::chrono::nanoseconds{0}) + "><skipped message=\"" +
         xml_attribute_escape(message) + "\"/></testcase>\n";
}

std::vector<std::size_t> JunitFileWriter::never_started() const {
  std::vector<std::size_t> ids;
  if (!board_) return ids;
  for (std::size_t id : board_->start_order()) {
    // Only tests still waiting at this moment are taken; one that started but never finished is
    // not listed here.
    if (board_->state(id) == Board::State::kWaiting) ids.push_back(id);
  }
  return ids;
}

IoStatus JunitFileWriter::end_run(const RunTally& tally) {
  const std::vector<std::size_t> not_run = never_started();
  const std::string reason =
      tally.cut_short_by ? "not run: " + *tally.cut_short_by : std::string(kEndedNotRun);
  // Works on a copy so that counts_ keeps describing reported tests only. With 7 reported and 3
  // never started, the header says 10 tests and 3 more skipped than were reported.
  Counts counts = counts_;
  counts.tests += not_run.size();
  counts.skipped += not_run.size();
  IoStatus status = sink_.write(suite_open(counts, tally.elapsed));
  std::vector<char> buffer(64 * 1024);
  cases_.for_each_piece(cases_.length(), buffer, [&](std::string_view piece) {
    // The loop over the pieces is not stopped by an error, so this check turns the remaining calls
    // into no-ops and keeps the first error.
    if (status) status = sink_.write(piece);
  });
  for (std::size_t id : not_run) {
    if (!status) break;
    // board_ cannot be null here, because never_started returns no ids without a board.
    status = sink_.write(not_run_case(board_->tests()[id], reason));
  }
  if (status) status = sink_.write(kFileEnd);
  if (status) status = sink_.flush();
  return status;
}

void JunitFileWriter::render_not_run() const {
  // The flag stays unset while there is no board or no start order, so a later call tries again;
  // once rendered, the elements are kept as they are.
  if (not_run_rendered_ || !board_ || board_->start_order().empty()) return;
  not_run_rendered_ = true;
  const std::span<const std::size_t> order = board_->start_order();
  // For a start order A, B, C the text holds C, B, A. As tests start from the front of the order,
  // those still waiting are always a prefix of this text.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    not_run_.append(not_run_case(board_->tests()[*it], kCrashNotRun));
    not_run_ends_.push_back(not_run_.length());
  }
}

void JunitFileWriter::render_crash_ending(std::span<const CompletedTest> crashed,
                                          const RunTally& tally, Ending& ending) const {
  render_not_run();
  const std::size_t planned = not_run_ends_.size();
  // Relies on test_started having been called for each test taken from the order. The comparison
  // guards the unsigned subtraction: with nothing rendered and 2 started, the result is 0 instead
  // of wrapping round to a huge number.
  const std::size_t waiting = planned > started_ ? planned - started_ : 0;
  Counts counts = counts_;
  // Crashed tests never went through test_finished, so they are added here, to a copy, which lets
  // the ending be rendered again after later events without counting them twice.
  for (const CompletedTest& test : crashed) count(test, counts);
  counts.tests += waiting;
  counts.skipped += waiting;
  ending.add_text(suite_open(counts, tally.elapsed));
  ending.add_shared(cases_, cases_.length());
  add_crashed_testcases(crashed, ending,
                        [this](const CompletedTest& test, auto&& text, auto&& output) {
                          write_testcase(test, text, output);
                        });
  // With 3 planned and 1 started, 2 wait, and entry 1 is the length that covers just C and B. With
  // none waiting the index would wrap, hence the check.
  if (waiting > 0) ending.add_shared(not_run_, not_run_ends_[waiting - 1]);
  ending.add_text(kFileEnd);
}

}  // namespace runner
