/*
 * Feeds the run's events to a JUnit writer whose sink is the report file. The writer produces all
 * the text, for a crash ending too; what is added here is creating the file and committing it once
 * the writer has finished.
 */
#include "runner/report/xml_output_file.h"

#include "platform/host.h"

namespace runner {

platform::Result<std::unique_ptr<XmlOutputFile>> XmlOutputFile::create(const std::string& path,
                                                                       JunitFileSettings settings) {
  if (settings.hostname.empty()) settings.hostname = platform::host_name();
  auto file = platform::ReportFile::create(path);
  if (!file) return file.error();
  return std::unique_ptr<XmlOutputFile>(new XmlOutputFile(std::move(*file), std::move(settings)));
}

// The initialisers depend on the members' declaration order: the sink refers to the file and the
// writer to the sink, so file_ must come first and writer_ last.
XmlOutputFile::XmlOutputFile(std::unique_ptr<platform::ReportFile> file, JunitFileSettings settings)
    : file_(std::move(file)), sink_(*file_), writer_(sink_, std::move(settings)) {}

IoStatus XmlOutputFile::begin_run(std::uint64_t test_count,
                                  std::optional<std::uint64_t> shuffle_seed) {
  return writer_.begin_run(test_count, shuffle_seed);
}

IoStatus XmlOutputFile::test_started(const TestDescriptor& desc) {
  return writer_.test_started(desc);
}

IoStatus XmlOutputFile::test_finished(const CompletedTest& test, const RunTally& before) {
  return writer_.test_finished(test, before);
}

IoStatus XmlOutputFile::end_run(const RunTally& tally) {
  // A failed write skips the commit.
  if (auto s = writer_.end_run(tally); !s) return s;
  return file_->commit();
}

void XmlOutputFile::render_crash_ending(std::span<const CompletedTest> crashed,
                                        const RunTally& tally, Ending& ending) const {
  writer_.render_crash_ending(crashed, tally, ending);
}

}  // namespace runner
