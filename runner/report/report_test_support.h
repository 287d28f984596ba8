// Test-only helpers for the report formats: descriptors, completed tests, and
// a driver that makes the runner's report calls in the runner's order while
// keeping the tally, so a test can compare a whole report as one string.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/report/writer.h"

namespace runner::testing {

// A descriptor of the given name and kind; every other field as in a plain table entry.
inline TestDescriptor make_desc(std::string_view name, TestKind kind = TestKind::kIntegration) {
  TestDescriptor desc;
  desc.name = name;
  desc.kind = kind;
  return desc;
}

inline CompletedTest completed(const TestDescriptor& desc, Outcome::Kind kind,
                               std::string stdout_bytes = "", std::string message = "",
                               std::optional<std::chrono::nanoseconds> exec_time = std::nullopt) {
  CompletedTest test;
  test.desc = &desc;
  test.outcome.kind = kind;
  test.outcome.message = std::move(message);
  test.exec_time = exec_time;
  test.stdout_bytes = std::move(stdout_bytes);
  return test;
}

// Drives a writer through one run: begin_run, per result test_started then
// test_finished (tally folded in afterwards, as the runner does), end_run.
// Stops at the first error and returns it.
inline IoStatus drive_run(ReportWriter& writer, RunTally& tally,
                          const std::vector<CompletedTest>& results,
                          std::optional<std::uint64_t> seed = std::nullopt) {
  tally.total = results.size();
  if (auto s = writer.begin_run(results.size(), seed); !s) return s;
  for (const CompletedTest& test : results) {
    if (auto s = writer.test_started(*test.desc); !s) return s;
    if (auto s = writer.test_finished(test, tally); !s) return s;
    tally.add(test);
  }
  return writer.end_run(tally);
}

}  // namespace runner::testing
