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

IoStatus JunitWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  entries_.push_back({test.desc, test.outcome, test.exec_time.value_or(std::chrono::nanoseconds{0}),
                      test.stdout_bytes});
  return {};
}

std::string JunitWriter::testcase(const Entry& entry) const {
  std::string xml = "<testcase classname=\"";
  xml += junit_classname(entry.desc->kind);
  xml += "\" name=\"" + xml_attribute_escape(entry.desc->name) + "\" time=\"" +
         format_duration(entry.duration) + "\"";
  const auto system_out = [&] {
    return "<system-out>" + cdata_output(entry.output) + "</system-out>";
  };
  switch (entry.outcome.kind) {
    case Outcome::kOk:
    case Outcome::kBench:
      if (show_output_ && !entry.output.empty()) {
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
      if (!entry.output.empty()) xml += system_out();
      return xml + "</testcase>";
    case Outcome::kTimeFailed:
      return xml + "><failure type=\"timeout\"/></testcase>";
    case Outcome::kIgnored:
      break;
  }
  return "";
}

IoStatus JunitWriter::end_run(const RunTally& tally) {
  std::string doc = "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\"";
  doc += " failures=\"" + std::to_string(tally.failed) + "\"";
  doc += " tests=\"" + std::to_string(tally.total) + "\"";
  doc += " skipped=\"" + std::to_string(tally.ignored) + "\" >";
  for (const Entry& entry : entries_) doc += testcase(entry);
  doc += "<system-out/><system-err/></testsuite></testsuites>\n";
  return write_plain(sink_, doc);
}

}  // namespace runner
