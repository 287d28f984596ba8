// The log file of --logfile: one line per result of a run or per listed
// test, whatever the report format.
//
// A consumer of the run's events beside the report's writer, whatever the
// format. The runner creates it when the run or listing starts, before the
// first report line, and keeps it open until the end; where it stands among
// the consumers decides that a result's line comes before the writer's
// test_finished and a listed test's line after the writer's list_entry (see
// run.cc). Every line goes straight to the file.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/stdio.h"
#include "runner/events.h"

namespace runner {

class LogFile final : public RunEvents {
 public:
  // Opens `path`, made absolute first, for the whole run (see
  // platform::OutputFile::create: a new or regular file is emptied, a
  // character device or a FIFO with a reader is written in place). Errors:
  // the OS error of the opening, or the refusal of a directory or a FIFO
  // with no reader (the runner reports it as an io error).
  static platform::Result<LogFile> create(const std::string& path);

  // "{outcome} {name}", then " <{seconds, 3 decimals}s>" when the result
  // carries an execution time, then "\n". Outcomes: "ok", "failed",
  // "failed: {message}", "ignored" or "ignored: {ignore message}",
  // "failed (time limit exceeded)", "bench: {summary}". Errors: the write's.
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;

  // "{kind_word} {name}\n". Errors: the write's.
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override;

 private:
  explicit LogFile(platform::OutputFile file) : file_(std::move(file)) {}
  platform::OutputFile file_;
};

}  // namespace runner
