// The JUnit document of XML_OUTPUT_FILE: written to a file whatever the
// console's format, for build farms that set only that variable.
//
// A consumer of the run's events beside the console's writer. It writes
// the build farms' layout (runner/report/junit_file.h), which lists every
// selected test, to "{path}.tmp" and renames that to the path when
// the run ends, so a reader finds either no document or a whole one: after a
// normal end, an interrupt (the run ends its report first), or a crash (the
// crash recorder writes the ending rendered ahead, then renames). A device
// or a FIFO at the path is written in place instead, never replaced
// (platform::ReportFile). The runner takes the path, made absolute, from
// its settings (read_xml_output_file, runner/settings.h).
#pragma once

#include "platform/requires_cxx20.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/crash.h"
#include "runner/report/ending.h"
#include "runner/report/junit_file.h"

namespace runner {

class XmlOutputFile final : public RunEvents, public CrashEndingSource {
 public:
  // Creates "{path}.tmp", or opens the device or FIFO at `path`. Errors:
  // a directory at `path`, a FIFO that no process reads, or the OS error of
  // the creation, which the runner reports as its io error before running
  // anything.
  static platform::Result<std::unique_ptr<XmlOutputFile>> create(const std::string& path,
                                                                 JunitFileSettings settings);

  // Each passes the event to the JUnit writer; end_run then renames the
  // file to its path. Errors: the file's write, close or rename error.
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

  // The run's board, for the tests the run never started.
  void watch_board(std::shared_ptr<const Board> board) { writer_.watch_board(std::move(board)); }

  // The JUnit writer's ending.
  void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                           Ending& ending) const override;

  // The file, for the crash recorder to finish.
  platform::ReportFile& file() { return *file_; }

 private:
  // Writes to the report file.
  class FileSink : public Sink {
   public:
    explicit FileSink(platform::ReportFile& file) : file_(file) {}
    platform::Status write(std::string_view bytes) override { return file_.write_all(bytes); }
    platform::Status flush() override { return {}; }

   private:
    platform::ReportFile& file_;
  };

  XmlOutputFile(std::unique_ptr<platform::ReportFile> file, JunitFileSettings settings);

  std::unique_ptr<platform::ReportFile> file_;
  FileSink sink_;
  JunitFileWriter writer_;
};

}  // namespace runner
