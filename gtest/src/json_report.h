// The report of --gtest_output=json:PATH, in GoogleTest's JSON layout: the
// run's counts and time, then each test suite in the order its first test
// was registered, and in it each test that was selected (the disabled ones
// as not run), with its status, result, timestamp, time, class name and
// failures.
//
// A consumer of the run's events beside the runner's own reports: it keeps
// what each result says and writes the whole document when the run ends
// (GoogleTest, too, writes it only then). It knows nothing of the front
// end's registry: the front end says what each test is through `Describe`.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/events.h"

namespace testing {
namespace internal {

// What the front end knows of one test of the table.
struct JsonTestFacts {
  std::string suite;  // "Prefix/Suite", "Suite/0"
  std::string name;   // "Name", "Name/1"
  std::string file;
  int line = 0;
  std::string type_param;   // empty: none
  std::string value_param;  // empty: none
  // The test's place in the order of registration, which orders suites
  // and tests in the document.
  std::size_t order = 0;
  // Each failed check in full ("file:line\nmessage"), where this process
  // ran the test; none when another process did, and the failures then
  // come from the failure's message, which gives each check's first line.
  std::optional<std::vector<std::string>> failures;
};

class JsonReport final : public runner::RunEvents {
 public:
  using Describe = std::function<JsonTestFacts(const runner::TestDescriptor&)>;

  JsonReport(std::string path, Describe describe);

  runner::IoStatus begin_run(std::uint64_t test_count,
                             std::optional<std::uint64_t> shuffle_seed) override;
  runner::IoStatus test_started(const runner::TestDescriptor& desc) override;
  runner::IoStatus test_finished(const runner::CompletedTest& test,
                                 const runner::RunTally& before) override;
  // Writes the document to the path. Errors: the file's creation or write.
  runner::IoStatus end_run(const runner::RunTally& tally) override;

  // The document as end_run writes it, for a run that took `elapsed`.
  std::string render(std::chrono::nanoseconds elapsed) const;

 private:
  struct Entry {
    JsonTestFacts facts;
    bool not_run = false;  // disabled, not run
    bool skipped = false;  // skipped at run time
    std::vector<std::string> failures;
    std::chrono::system_clock::time_point started;
    std::chrono::nanoseconds time{0};
  };

  std::string path_;
  Describe describe_;
  std::chrono::system_clock::time_point run_started_;
  std::map<const runner::TestDescriptor*, std::chrono::system_clock::time_point> starts_;
  std::vector<Entry> entries_;
};

// The failures a result's message lists: each "file:line: text" line of
// the failed-checks message as "file:line\ntext", or the whole message as
// one failure when it lists none (a crash, a time limit).
std::vector<std::string> failures_from_message(const std::string& message);

}  // namespace internal
}  // namespace testing
