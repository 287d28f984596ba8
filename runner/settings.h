// What the runner takes from its environment, read once as the run starts
// (read_settings, called by run_tests_main) into one value that is handed to
// whatever needs it: the command line, the report set-up, selection, the
// notices and, in a test's own process, the test's job. Besides, the shared
// decimal reader with its fixed reason texts and the readers of each group
// of settings (worker count, time thresholds, shuffle seed, shards,
// isolation), which read_settings uses and tests call alone.
//
// A setting is checked as it is read; its fault is kept beside it as the
// message of the failure notice that stops the run, and the run reports it
// where it first needs that setting, so that faults show in the order the
// run meets them and a setting the run does not need (a time threshold
// without --report-time) never stops it. A value that is not valid text is
// such a fault for every setting. Nothing here writes or exits.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "runner/backtrace_setting.h"
#include "runner/env_lookup.h"
#include "runner/options.h"

namespace runner {

// A setting as read: its value, or the failure message of its fault.
template <typename T>
using Checked = platform::Result<T>;

// The variable as text: none when unset; the failure message
// "{name} is `{value}`, should be valid Unicode text." when its value is not
// text (the value shown with U+FFFD for what is not). Every setting of the
// runner and of the suite is read this way.
Checked<std::optional<std::string>> setting_text(const EnvLookup& env, std::string_view name);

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

// TEST_RUNNER_THREADS: none when unset; else a number of at least 1 (the
// error is the failure message "TEST_RUNNER_THREADS is `{value}`, should be
// a positive integer.").
Checked<std::optional<std::uint64_t>> read_threads_setting(const EnvLookup& env);

// The number of tests to run at once: `options.test_threads` if set (a bad
// setting is then never reported); else the setting `threads`; else
// `available_processors`, or 1 when that is 0 (unknown). Called when the
// report is set up.
platform::Result<std::uint64_t> worker_count(const RunOptions& options,
                                             const Checked<std::optional<std::uint64_t>>& threads,
                                             unsigned available_processors);

// Reads one threshold setting's value "WARN,CRITICAL" (milliseconds). The
// error is the failure message naming `setting_name`.
platform::Result<TimeThreshold> parse_threshold(std::string_view setting_name,
                                                std::string_view value);

// The thresholds of --report-time and --ensure-time (error_on_excess left
// off for the command line to set): the defaults, replaced by
// TEST_RUNNER_TIME_UNIT, TEST_RUNNER_TIME_INTEGRATION and
// TEST_RUNNER_TIME_DOCTEST when set, read in that order; the first bad one
// gives its failure message.
Checked<TimeOptions> read_time_options(const EnvLookup& env);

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
// total at least 1, index below total) and TEST_SHARD_STATUS_FILE, made
// absolute against the working directory of the moment (an empty value
// stays empty, a file that cannot be touched). Neither number set: one
// shard, the whole selection. A fault gives the failure message that names
// the setting and what it should be.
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
// message that names the setting and what it should be.
Checked<IsolationSettings> read_isolation_settings(const EnvLookup& env);

// The variable that names the JUnit file written beside the console's report.
inline constexpr std::string_view kXmlOutputFileVariable = "XML_OUTPUT_FILE";

// XML_OUTPUT_FILE made absolute against the working directory of the
// moment, so that a test that changes it does not move the report; none
// when unset or empty (an empty value asks for no file, as an unset one
// does).
Checked<std::optional<std::string>> read_xml_output_file(const EnvLookup& env);

// TEST_RUNNER_BACKTRACE: unset or "0" kOff, "full" kFull, any other text
// kShort.
Checked<BacktraceSetting> read_backtrace_setting(const EnvLookup& env);

// Whether a terminal gets the live status line below the result lines.
enum class StatusSetting { kAuto, kNever };

// TEST_RUNNER_STATUS: unset or "auto" kAuto (the line where standard output
// is a terminal that can have it), "never" kNever; anything else is the
// failure message "TEST_RUNNER_STATUS is `{value}`, should be `auto` or
// `never`.".
Checked<StatusSetting> read_status_setting(const EnvLookup& env);

// TEST_RUNNER_SLOWEST: none when unset; else a positive number of seconds
// (decimals allowed): the pretty summary then names the slowest tests that
// took longer. Anything else is the failure message naming it.
Checked<std::optional<std::chrono::milliseconds>> read_slowest_setting(const EnvLookup& env);

// TEST_RUNNER_RETRIES: 0 when unset; else the number of times a failed test
// is run again before it counts as failed. Anything but a decimal number is
// the failure message "TEST_RUNNER_RETRIES is `{value}`, should be a
// number of retries (0 or more).".
Checked<std::uint64_t> read_retries_setting(const EnvLookup& env);

// The variable that names the trace file of the run's timeline.
inline constexpr std::string_view kTraceFileVariable = "TEST_RUNNER_TRACE_FILE";

// TEST_RUNNER_TRACE_FILE made absolute like XML_OUTPUT_FILE; none when unset
// or empty.
Checked<std::optional<std::string>> read_trace_file(const EnvLookup& env);

// Every setting of the runner, each checked as it was read. The run reports
// a fault where it first needs the setting (see the top of this file).
struct Settings {
  Checked<bool> unstable = false;    // TEST_RUNNER_UNSTABLE is set, to any value
  Checked<bool> no_capture = false;  // TEST_RUNNER_NOCAPTURE: any value but "0"
  Checked<bool> shuffle = false;     // TEST_RUNNER_SHUFFLE: any value but "0"
  Checked<std::optional<std::uint64_t>> shuffle_seed = std::optional<std::uint64_t>();
  Checked<TimeOptions> time = TimeOptions();
  Checked<std::optional<std::uint64_t>> threads = std::optional<std::uint64_t>();
  Checked<IsolationSettings> isolation = IsolationSettings();
  Checked<ShardSettings> shard = ShardSettings();
  Checked<std::optional<std::string>> xml_output_file = std::optional<std::string>();
  Checked<BacktraceSetting> backtrace = BacktraceSetting::kOff;
  Checked<StatusSetting> status = StatusSetting::kAuto;
  Checked<std::optional<std::chrono::milliseconds>> slowest =
      std::optional<std::chrono::milliseconds>();
  Checked<std::optional<std::string>> trace_file = std::optional<std::string>();
  Checked<std::uint64_t> retries = std::uint64_t{0};
  // TERM, TERMINFO, TERMINFO_DIRS, HOME and MSYSCON as they were, for the
  // colour code (terminal_env). They describe the terminal to every
  // program and are no settings of ours, so they are never checked: one
  // that is not text is unset to that code, as to any other program.
  std::vector<std::pair<std::string_view, platform::EnvText>> terminal;
};

// A lookup into `settings.terminal`, which must outlive it; every other
// name is unset.
EnvLookup terminal_env(const Settings& settings);

// Reads and checks every setting of `env`. Never fails: faults are kept in
// the value. Called once by the runner's entry, before anything else.
Settings read_settings(const EnvLookup& env);

}  // namespace runner
