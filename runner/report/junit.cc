#include "runner/report/junit.h"

#include <vector>

#include "runner/report/duration.h"
#include "runner/report/escape.h"

namespace runner {

std::string_view junit_classname(TestKind kind) {
  switch (kind) {
    case TestKind::kUnit:
      return "unit";
    case TestKind::kIntegration:
      return "integration";
    case TestKind::kDocTest:
      return "doctest";
    case TestKind::kUnknown:
      break;
  }
  return "unknown";
}

std::string_view junit_case_name(const TestDescriptor& desc) {
  std::string_view name = desc.name;
  if (desc.suite.empty() || !name.starts_with(desc.suite)) return name;
  name.remove_prefix(desc.suite.size());
  if (name.starts_with("::")) {
    name.remove_prefix(2);
  } else if (name.starts_with(".")) {
    name.remove_prefix(1);
  }
  return name;
}

IoStatus JunitWriter::begin_run(std::uint64_t /*test_count*/,
                                std::optional<std::uint64_t> /*shuffle_seed*/) {
  return write_plain(sink_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

namespace {

// The testsuite's opening tags, with the run's counts.
std::string suite_open(const RunTally& tally) {
  std::string xml = "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\"";
  xml += " failures=\"" + std::to_string(tally.failed) + "\"";
  xml += " tests=\"" + std::to_string(tally.total) + "\"";
  // Ignored tests count in both tests and skipped but get no testcase element: 4 tests with 1
  // ignored give tests="4" skipped="1" around 3 elements.
  xml += " skipped=\"" + std::to_string(tally.ignored) + "\" >";
  return xml;
}

// The attempts before the last of a test run again, each an element named
// after how the test ended: flakyFailure when it passed at last,
// rerunFailure when it never did; with its message and what it printed.
template <typename Text, typename Output>
void write_failed_attempts(const CompletedTest& test, Text&& text, Output&& output) {
  const std::string tag = test.flaky() ? "flakyFailure" : "rerunFailure";
  for (const FailedAttempt& attempt : test.failed_attempts) {
    text("<" + tag);
    if (attempt.outcome.kind == Outcome::kFailedMsg) {
      text(" message=\"" + xml_attribute_escape(attempt.outcome.message) + "\"");
    }
    text(attempt.outcome.kind == Outcome::kTimeFailed ? " type=\"timeout\">" : " type=\"assert\">");
    if (!attempt.output.empty()) {
      text("<system-out>");
      output(attempt.output);
      text("</system-out>");
    }
    text("</" + tag + ">");
  }
}

constexpr std::string_view kSuiteClose = "<system-out/><system-err/></testsuite></testsuites>\n";

}  // namespace

IoStatus JunitWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  // The output is kept shared, not copied: it can be far larger than all the
  // rest of the document, and becomes CDATA only as the document is written.
  write_testcase(
      test, [this](std::string_view text) { cases_.append(text); },
      [this](const CapturedOutput& output) { cases_.append_cdata(output); });
  return {};
}

template <typename Text, typename Output>
void JunitWriter::write_testcase(const CompletedTest& entry, Text&& text, Output&& output) const {
  if (entry.outcome.kind == Outcome::kIgnored) return;
  text("<testcase classname=\"");
  const TestDescriptor& desc = *entry.desc;
  if (desc.suite.empty()) {
    text(junit_classname(desc.kind));
  } else {
    text(xml_attribute_escape(desc.suite));
  }
  text("\" name=\"" + xml_attribute_escape(junit_case_name(desc)) + "\" time=\"" +
       format_duration(entry.exec_time.value_or(std::chrono::nanoseconds{0})) + "\"");
  const auto system_out = [&] {
    text("<system-out>");
    output(entry.stdout_bytes);
    text("</system-out>");
  };
  switch (entry.outcome.kind) {
    case Outcome::kOk:
    case Outcome::kBench: {
      const bool shows_output = show_output_ && !entry.stdout_bytes.empty();
      if (!shows_output && entry.failed_attempts.empty()) {
        text("/>");
        return;
      }
      text(">");
      write_failed_attempts(entry, text, output);
      if (shows_output) system_out();
      text("</testcase>");
      return;
    }
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      text(">");
      if (entry.outcome.kind == Outcome::kFailedMsg) {
        text("<failure message=\"" + xml_attribute_escape(entry.outcome.message) +
             "\" type=\"assert\"/>");
      } else {
        text("<failure type=\"assert\"/>");
      }
      write_failed_attempts(entry, text, output);
      if (!entry.stdout_bytes.empty()) system_out();
      text("</testcase>");
      return;
    case Outcome::kTimeFailed:
      text("><failure type=\"timeout\"/>");
      write_failed_attempts(entry, text, output);
      text("</testcase>");
      return;
    case Outcome::kIgnored:
      return;
  }
}

// The document after the declaration goes out in pieces, each output's CDATA
// as it is made: building the document whole would hold every output again.
IoStatus JunitWriter::end_run(const RunTally& tally) {
  IoStatus status = sink_.write(suite_open(tally));
  std::vector<char> buffer(64 * 1024);
  cases_.for_each_piece(cases_.length(), buffer, [&](std::string_view piece) {
    if (status) status = sink_.write(piece);
  });
  if (status) status = sink_.write(kSuiteClose);
  if (status) status = sink_.flush();
  return status;
}

void JunitWriter::render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                      Ending& ending) const {
  ending.add_text(suite_open(tally));
  ending.add_shared(cases_, cases_.length());
  add_crashed_testcases(crashed, ending,
                        [this](const CompletedTest& test, auto&& text, auto&& output) {
                          write_testcase(test, text, output);
                        });
  ending.add_text(kSuiteClose);
}

}  // namespace runner
