/*
 * Renders a run's results as a JUnit XML document. Each finished result becomes a testcase string
 * that is appended to cases_, and end_run puts those strings between the testsuite's opening and
 * closing tags. The opening tag carries the run's counts, which are final only after the last
 * result, so everything but the declaration waits until then. The crash ending assembles the same
 * pieces in the same order, with the crashed tests after the stored ones, so a change to one
 * ending must be made in the other too.
 */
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
  // Ignored tests count in both tests and skipped but get no testcase element: 4 tests with 1
  // ignored give tests="4" skipped="1" around 3 elements.
  xml += " skipped=\"" + std::to_string(tally.ignored) + "\" >";
  return xml;
}

constexpr std::string_view kSuiteClose = "<system-out/><system-err/></testsuite></testsuites>\n";

}  // namespace

IoStatus JunitWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  cases_.append(testcase(test));
  return {};
}

std::string JunitWriter::testcase(const CompletedTest& entry) const {
  std::string xml = "<testcase classname=\"";
  xml += junit_classname(entry.desc->kind);
  // A result without an execution time gets time="0", so the element keeps the attribute.
  xml += "\" name=\"" + xml_attribute_escape(entry.desc->name) + "\" time=\"" +
         format_duration(entry.exec_time.value_or(std::chrono::nanoseconds{0})) + "\"";
  const auto system_out = [&] {
    return "<system-out>" + cdata_output(entry.stdout_bytes) + "</system-out>";
  };
  switch (entry.outcome.kind) {
    case Outcome::kOk:
    case Outcome::kBench:
      if (show_output_ && !entry.stdout_bytes.empty()) {
        return xml + ">" + system_out() + "</testcase>";
      }
      return xml + "/>";
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      xml += ">";
      if (entry.outcome.kind == Outcome::kFailedMsg) {
        xml += "<failure message=\"" + xml_attribute_escape(entry.outcome.message) +
               "\" type=\"assert\"/>";
      } else {
        xml += "<failure type=\"assert\"/>";
      }
      if (!entry.stdout_bytes.empty()) xml += system_out();
      return xml + "</testcase>";
    case Outcome::kTimeFailed:
      // Output captured before the time limit is dropped here, even when show_output_ is set.
      return xml + "><failure type=\"timeout\"/></testcase>";
    case Outcome::kIgnored:
      break;
  }
  // An ignored result gives an empty string, so appending it leaves the document unchanged.
  return "";
}

IoStatus JunitWriter::end_run(const RunTally& tally) {
  std::string doc = suite_open(tally);
  doc += cases_.str();
  doc += kSuiteClose;
  return write_plain(sink_, doc);
}

void JunitWriter::render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                      Ending& ending) const {
  ending.add_text(suite_open(tally));
  ending.add_shared(cases_, cases_.size());
  for (const CompletedTest& test : crashed) ending.add_text(testcase(test));
  ending.add_text(kSuiteClose);
}

}  // namespace runner
