// Numbers read from the command line and from the runner's environment
// settings: the shared decimal reader with its fixed reason texts, the worker
// count, the time thresholds of --report-time / --ensure-time, the shard of
// the tests a build farm asks this process to run, and whether each test
// runs in a process of its own.
//
// Failures of environment settings come back as the message of the failure
// notice that stops the run (the caller writes the notice and exits 101);
// nothing here writes or exits.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "runner/env_lookup.h"
#include "runner/options.h"

namespace runner {

// Why a text is not a number, as shown inside "(error: REASON)" messages.
inline constexpr std::string_view kReasonEmpty = "cannot parse integer from empty string";
inline constexpr std::string_view kReasonInvalidDigit = "invalid digit found in string";
inline constexpr std::string_view kReasonTooLarge = "number too large to fit in target type";

// A decimal unsigned 64-bit number, or the reason it is none.
struct ParsedNumber {
  std::optional<std::uint64_t> value;
  std::string_view reason;  // one of the kReason texts when value is none
};

// Reads `text` as a decimal unsigned 64-bit number with an optional leading
// "+". No spaces, no other sign. Digits are read left to right and the first
// fault found is the reason: a lone "+" is an invalid digit, and a number that
// overflows is too large even if a bad character follows.
ParsedNumber parse_u64(std::string_view text);

// The number of tests to run at once: `options.test_threads` if set; else
// TEST_RUNNER_THREADS, which must be a number of at least 1 (the error is the
// failure message "TEST_RUNNER_THREADS is `{value}`, should be a positive
// integer."); else `available_processors`, or 1 when that is 0 (unknown).
// Called when the report is set up and again when dispatch starts.
platform::Result<std::uint64_t> worker_count(const RunOptions& options, const EnvLookup& env,
                                             unsigned available_processors);

// Reads one threshold setting's value "WARN,CRITICAL" (milliseconds). The
// error is the failure message naming `setting_name`.
platform::Result<TimeThreshold> parse_threshold(std::string_view setting_name,
                                                std::string_view value);

// The time options for --report-time (error_on_excess false) or --ensure-time
// (true): the defaults, replaced by TEST_RUNNER_TIME_UNIT,
// TEST_RUNNER_TIME_INTEGRATION and TEST_RUNNER_TIME_DOCTEST when set, read in
// that order; the first bad one gives its failure message.
platform::Result<TimeOptions> read_time_options(bool error_on_excess, const EnvLookup& env);

// The shuffle seed from TEST_RUNNER_SHUFFLE_SEED: none when unset; the
// failure message "TEST_RUNNER_SHUFFLE_SEED is `{value}`, should be a number."
// when it is not a number.
platform::Result<std::optional<std::uint64_t>> read_shuffle_seed_setting(const EnvLookup& env);

// Which part of the selected tests this process runs when a build farm
// splits one test executable across several processes or machines.
struct ShardSettings {
  std::uint64_t index = 0;                 // this process's shard, below `total`
  std::uint64_t total = 1;                 // 1: the process runs every selected test
  std::optional<std::string> status_file;  // to touch, saying sharding is understood
};

// Reads TEST_TOTAL_SHARDS and TEST_SHARD_INDEX (both or neither; decimal,
// total at least 1, index below total) and TEST_SHARD_STATUS_FILE. Neither
// set: one shard, the whole selection. A fault gives the failure message
// that names the setting and what it should be. Read as a run starts.
platform::Result<ShardSettings> read_shard_settings(const EnvLookup& env);

// Where each test runs: on a worker thread of this process (the default), or
// in a process of its own that this executable starts for it.
enum class Isolation { kThread, kProcess };

// TEST_RUNNER_ISOLATION and TEST_RUNNER_KILL_AFTER.
struct IsolationSettings {
  Isolation mode = Isolation::kThread;
  // How long a test's process may run before it is killed with its tree.
  std::optional<std::chrono::milliseconds> kill_after;
  std::string kill_after_text;  // the setting as given, for the failure message
};

// Reads TEST_RUNNER_ISOLATION (unset or "thread": kThread; "process":
// kProcess) and TEST_RUNNER_KILL_AFTER (a positive number of seconds,
// decimals allowed, up to 1e9; process mode only). A fault gives the failure
// message that names the setting and what it should be. Read as the report
// is set up, before any test starts.
platform::Result<IsolationSettings> read_isolation_settings(const EnvLookup& env);

}  // namespace runner
