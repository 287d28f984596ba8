/*
 * Writes one plain line to a file for each finished test or listed entry it is told of. A LogFile
 * comes only from create, which opens the file, and each line is handed to the file in one write
 * whose error goes back to the caller.
 */
#include "runner/report/log_file.h"

#include "platform/file.h"
#include "runner/report/report_helpers.h"

namespace runner {
namespace {

std::string outcome_text(const CompletedTest& test) {
  switch (test.outcome.kind) {
    case Outcome::kOk:
      return "ok";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kFailedMsg:
      return "failed: " + test.outcome.message;
    case Outcome::kIgnored:
      // The reason is optional; without one the line has the bare word and no colon.
      if (const auto reason = ignore_reason(test)) return "ignored: " + std::string(*reason);
      return "ignored";
    case Outcome::kBench:
      return "bench: " + test.outcome.message;
    case Outcome::kTimeFailed:
      return "failed (time limit exceeded)";
  }
  return "";
}

}  // namespace

platform::Result<LogFile> LogFile::create(const std::string& path) {
  // Either step can fail, and its error is returned before a LogFile exists.
  auto absolute = platform::make_absolute(path);
  if (!absolute) return absolute.error();
  auto file = platform::OutputFile::create(*absolute);
  if (!file) return file.error();
  return LogFile(std::move(*file));
}

IoStatus LogFile::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  std::string line = outcome_text(test) + " ";
  line += test.desc->name;
  // A time of 1.5 s adds " <1.500s>"; a result without a time adds nothing.
  if (test.exec_time) line += " <" + seconds_3(*test.exec_time) + "s>";
  line += "\n";
  return file_.write_all(line);
}

IoStatus LogFile::list_entry(const TestDescriptor& desc, std::string_view kind_word) {
  std::string line(kind_word);
  line += " ";
  line += desc.name;
  line += "\n";
  return file_.write_all(line);
}

}  // namespace runner
