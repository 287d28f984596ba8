// The run options: everything the command line and the runner's environment
// settings decide, produced once before a run and read-only afterwards.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/test.h"

namespace runner {

enum class IgnoredMode { kNormal, kIncludeIgnored, kOnlyIgnored };
enum class ColorChoice { kAuto, kAlways, kNever };
enum class Format { kPretty, kTerse, kJson, kJunit };

// Warn and critical execution times of one test kind.
struct TimeThreshold {
  std::chrono::milliseconds warn;
  std::chrono::milliseconds critical;
};

// Present when execution times are measured (--report-time, --ensure-time).
struct TimeOptions {
  bool error_on_excess = false;  // --ensure-time: a test at or over critical fails
  TimeThreshold unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeThreshold integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeThreshold doctest{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeThreshold unknown{std::chrono::seconds(60), std::chrono::seconds(120)};

  const TimeThreshold& for_kind(TestKind kind) const;
};

struct RunOptions {
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skip;
  bool exclude_should_fail = false;
  IgnoredMode ignored = IgnoredMode::kNormal;
  bool list = false;
  bool run_tests = true;
  bool run_benchmarks = false;
  bool no_capture = false;
  std::optional<std::uint64_t> test_threads;  // at least 1 when present
  bool fail_fast = false;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<TimeOptions> time;
  bool force_run_in_process = false;  // accepted, no effect
  bool show_output = false;
  ColorChoice color = ColorChoice::kAuto;
  Format format = Format::kPretty;
  std::optional<std::string> logfile;
};

}  // namespace runner
