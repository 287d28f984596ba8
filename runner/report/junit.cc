#include "runner/report/junit.h"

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
  xml += " skipped=\"" + std::to_string(tally.ignored) + "\" >";
  return xml;
}

constexpr std::string_view kSuiteClose = "<system-out/><system-err/></testsuite></testsuites>\n";

}  // namespace

IoStatus JunitWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  // Straight into the kept cases: a test's output can be far larger than
  // anything else in the document, and is not copied on its way.
  write_testcase(test, [this](std::string_view piece) { cases_.append(piece); });
  return {};
}

void JunitWriter::write_testcase(const CompletedTest& entry,
                                 const std::function<void(std::string_view)>& out) const {
  if (entry.outcome.kind == Outcome::kIgnored) return;
  out("<testcase classname=\"");
  out(junit_classname(entry.desc->kind));
  out("\" name=\"" + xml_attribute_escape(entry.desc->name) + "\" time=\"" +
      format_duration(entry.exec_time.value_or(std::chrono::nanoseconds{0})) + "\"");
  const auto system_out = [&] {
    out("<system-out>");
    write_cdata_output(entry.stdout_bytes, out);
    out("</system-out>");
  };
  switch (entry.outcome.kind) {
    case Outcome::kOk:
    case Outcome::kBench:
      if (show_output_ && !entry.stdout_bytes.empty()) {
        out(">");
        system_out();
        out("</testcase>");
      } else {
        out("/>");
      }
      return;
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      out(">");
      if (entry.outcome.kind == Outcome::kFailedMsg) {
        out("<failure message=\"" + xml_attribute_escape(entry.outcome.message) +
            "\" type=\"assert\"/>");
      } else {
        out("<failure type=\"assert\"/>");
      }
      if (!entry.stdout_bytes.empty()) system_out();
      out("</testcase>");
      return;
    case Outcome::kTimeFailed:
      out("><failure type=\"timeout\"/></testcase>");
      return;
    case Outcome::kIgnored:
      return;
  }
}

// The document after the declaration goes out in pieces, the kept cases as
// they are kept: building it whole would hold every output twice more.
IoStatus JunitWriter::end_run(const RunTally& tally) {
  IoStatus status = sink_.write(suite_open(tally));
  cases_.for_each_piece(cases_.size(), [&](std::string_view piece) {
    if (status) status = sink_.write(piece);
  });
  if (status) status = sink_.write(kSuiteClose);
  if (status) status = sink_.flush();
  return status;
}

void JunitWriter::render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                      Ending& ending) const {
  ending.add_text(suite_open(tally));
  ending.add_shared(cases_, cases_.size());
  for (const CompletedTest& test : crashed) {
    std::string text;
    write_testcase(test, [&](std::string_view piece) { text += piece; });
    ending.add_text(text);
  }
  ending.add_text(kSuiteClose);
}

}  // namespace runner
