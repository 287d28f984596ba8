/*
 * Reads the run's settings from the environment and checks their values. The readers fetch their
 * text through setting_text, which keeps an unset variable apart from a faulty one, and return
 * either a value or an error with a message for the user. read_settings calls them in one pass and
 * stores the results without looking at them, so a bad value stops nothing here: whoever needs the
 * setting must test it before using it. The terminal's variables are stored as found, and
 * terminal_env later answers from that store instead of the environment.
 */
#include "runner/settings.h"

#include <chrono>
#include <limits>
#include <utility>

#include "platform/file.h"

namespace runner {
namespace {

platform::Error failure(std::string message) {
  return platform::Error::custom(platform::ErrorKind::InvalidInput, std::move(message));
}

// Milliseconds from an unsigned count. std::chrono::milliseconds is signed, so
// a count past its range is held at the largest duration instead of wrapping
// into a negative one.
std::chrono::milliseconds to_millis(std::uint64_t count) {
  using Rep = std::chrono::milliseconds::rep;
  // The limit is compared as an unsigned number, before the cast, because after it a count that is
  // too large could already be negative.
  if (count > static_cast<std::uint64_t>(std::numeric_limits<Rep>::max())) {
    return std::chrono::milliseconds::max();
  }
  return std::chrono::milliseconds(static_cast<Rep>(count));
}

// Any value but "0" (the empty one included) switches a boolean setting on.
Checked<bool> setting_on(const EnvLookup& env, std::string_view name) {
  auto value = setting_text(env, name);
  if (!value) return value.error();
  // Only the exact text "0" is off, so "false" and "00" switch the setting on. Unset is off.
  return value->has_value() && **value != "0";
}

// A path setting made absolute now, while the working directory is the
// run's own; none when unset. An empty value is left as it is: it names no
// file, which each reader treats its own way.
Checked<std::optional<std::string>> path_setting(const EnvLookup& env, std::string_view name) {
  auto value = setting_text(env, name);
  if (!value) return value.error();
  if (!value->has_value() || (*value)->empty()) return value;
  auto absolute = platform::make_absolute(**value);
  if (!absolute) {
    return failure(std::string(name) + " is `" + **value +
                   "`, which cannot be made absolute: " + absolute.error().plain());
  }
  return std::optional<std::string>(std::move(*absolute));
}

}  // namespace

// The result has two layers, which callers test in turn: `!value` is a fault, `!*value` is an
// unset variable. An empty value counts as set and arrives as an empty string.
Checked<std::optional<std::string>> setting_text(const EnvLookup& env, std::string_view name) {
  platform::EnvText text = env(name);
  switch (text.kind) {
    case platform::EnvText::Kind::kUnset:
      return std::optional<std::string>();
    case platform::EnvText::Kind::kText:
      return std::optional<std::string>(std::move(text.value));
    case platform::EnvText::Kind::kNotText:
      break;
  }
  return failure(std::string(name) + " is `" + text.value + "`, should be valid Unicode text.");
}

ParsedNumber parse_u64(std::string_view text) {
  if (text.empty()) return {std::nullopt, kReasonEmpty};
  std::string_view digits = text;
  // One leading plus is accepted, so "+7" is 7, but a lone "+" is an invalid digit, and so is a
  // minus or a space anywhere.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty()) return {std::nullopt, kReasonInvalidDigit};
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {std::nullopt, kReasonInvalidDigit};
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which would wrap. The largest value ends in ...1615: with
    // `value` at 1844674407370955161 a further 5 still fits, while a 6 lowers the bound to
    // 1844674407370955160 and is refused.
    if (value > (kMax - digit) / 10) return {std::nullopt, kReasonTooLarge};
    value = value * 10 + digit;
  }
  return {value, {}};
}

Checked<std::optional<std::uint64_t>> read_threads_setting(const EnvLookup& env) {
  const auto value = setting_text(env, "TEST_RUNNER_THREADS");
  if (!value) return value.error();
  if (!*value) return std::optional<std::uint64_t>();
  const ParsedNumber parsed = parse_u64(**value);
  // Zero is refused along with text that is no number, since a run needs at least one worker.
  if (!parsed.value || *parsed.value == 0) {
    return failure("TEST_RUNNER_THREADS is `" + **value + "`, should be a positive integer.");
  }
  return parsed.value;
}

platform::Result<std::uint64_t> worker_count(const RunOptions& options,
                                             const Checked<std::optional<std::uint64_t>>& threads,
                                             unsigned available_processors) {
  // The option is looked at first, so a faulty TEST_RUNNER_THREADS goes unreported when the
  // command line gives a count.
  if (options.test_threads) return *options.test_threads;
  if (!threads) return threads.error();
  if (*threads) return **threads;
  // A processor count of zero still gives one worker.
  return available_processors == 0 ? 1 : std::uint64_t{available_processors};
}

// Reads "warn,critical" in milliseconds: "50,200" warns from 50 and is critical from 200. Equal
// numbers are allowed.
platform::Result<TimeThreshold> parse_threshold(std::string_view setting_name,
                                                std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    return failure("Duration variable " + std::string(setting_name) +
                   " expected to have 2 numbers separated by comma, but got " + std::string(value));
  }
  // The split is at the first comma, so "1,2,3" leaves "2,3" as the second part, which then fails
  // as a number. Spaces are not trimmed: "50, 200" fails too.
  const std::string_view parts[2] = {value.substr(0, comma), value.substr(comma + 1)};
  std::uint64_t millis[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const ParsedNumber parsed = parse_u64(parts[i]);
    if (!parsed.value) {
      return failure("Duration value in variable " + std::string(setting_name) +
                     " is expected to be a number, but got " + std::string(parts[i]));
    }
    millis[i] = *parsed.value;
  }
  if (millis[0] > millis[1]) {
    return failure("Test execution warn time should be less or equal to the critical time");
  }
  return TimeThreshold{to_millis(millis[0]), to_millis(millis[1])};
}

Checked<TimeOptions> read_time_options(const EnvLookup& env) {
  TimeOptions time;
  const struct {
    std::string_view name;
    TimeThreshold* target;
  } settings[] = {{"TEST_RUNNER_TIME_UNIT", &time.unit},
                  {"TEST_RUNNER_TIME_INTEGRATION", &time.integration},
                  {"TEST_RUNNER_TIME_DOCTEST", &time.doctest}};
  // Each row points into `time`, so an unset variable leaves that threshold at its default. The
  // first fault ends the loop and is returned in place of all the thresholds.
  for (const auto& setting : settings) {
    const auto value = setting_text(env, setting.name);
    if (!value) return value.error();
    if (!*value) continue;
    auto threshold = parse_threshold(setting.name, **value);
    if (!threshold) return threshold.error();
    *setting.target = *threshold;
  }
  return time;
}

platform::Result<std::optional<std::uint64_t>> read_shuffle_seed_setting(const EnvLookup& env) {
  const auto value = setting_text(env, "TEST_RUNNER_SHUFFLE_SEED");
  if (!value) return value.error();
  if (!*value) return std::optional<std::uint64_t>();
  const ParsedNumber parsed = parse_u64(**value);
  // Unlike a thread count, a seed of 0 is valid, so only a failed parse is refused.
  if (!parsed.value) {
    return failure("TEST_RUNNER_SHUFFLE_SEED is `" + **value + "`, should be a number.");
  }
  return std::optional<std::uint64_t>(*parsed.value);
}

platform::Result<ShardSettings> read_shard_settings(const EnvLookup& env) {
  ShardSettings shard;
  const auto total_text = setting_text(env, "TEST_TOTAL_SHARDS");
  if (!total_text) return total_text.error();
  const auto index_text = setting_text(env, "TEST_SHARD_INDEX");
  if (!index_text) return index_text.error();
  auto status_file = path_setting(env, "TEST_SHARD_STATUS_FILE");
  if (!status_file) return status_file.error();
  // Stored before the early return below, so that take_shard can touch the file even when neither
  // shard variable is set.
  shard.status_file = std::move(*status_file);
  const std::optional<std::string>& total = *total_text;
  const std::optional<std::string>& index = *index_text;
  if (!total && !index) return shard;
  // Exactly one of the two is set here; the message names the one that is set first, then the one
  // that is absent.
  if (!total || !index) {
    return failure(std::string(total ? "TEST_TOTAL_SHARDS" : "TEST_SHARD_INDEX") +
                   " is set without " + (total ? "TEST_SHARD_INDEX" : "TEST_TOTAL_SHARDS") +
                   ": set both or neither.");
  }
  const ParsedNumber parsed_total = parse_u64(*total);
  if (!parsed_total.value || *parsed_total.value == 0) {
    return failure("TEST_TOTAL_SHARDS is `" + *total + "`, should be a positive integer.");
  }
  const ParsedNumber parsed_index = parse_u64(*index);
  if (!parsed_index.value) {
    return failure("TEST_SHARD_INDEX is `" + *index + "`, should be a number.");
  }
  // Indexes count from 0, so a total of 4 allows 0 to 3. Together with the check for a zero total,
  // this gives keep_shard a divisor it can use and an index that a remainder can equal.
  if (*parsed_index.value >= *parsed_total.value) {
    return failure("TEST_SHARD_INDEX is `" + *index +
                   "`, should be less than TEST_TOTAL_SHARDS (`" + *total + "`).");
  }
  shard.total = *parsed_total.value;
  shard.index = *parsed_index.value;
  return shard;
}

namespace {

// Positive seconds with an optional fraction ("5", "0.25") as milliseconds,
// a fraction of a millisecond rounded up; none for anything else.
std::optional<std::chrono::milliseconds> parse_positive_seconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  // Without a dot, `dot` is npos and substr takes the whole text.
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // Refuses "" and "."; "5." and ".5" pass, as one side is enough.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Nine digits at most, leading zeros included, keep the sum far inside 64 bits: 999999999
  // seconds is under 10^12 milliseconds.
  if (whole.size() > 9) return std::nullopt;
  std::uint64_t millis = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    millis = millis * 10 + static_cast<std::uint64_t>(c - '0');
  }
  millis *= 1000;
  // What the next fraction digit is worth in milliseconds: 100, 10, 1, then 0. "0.25" adds 200 and
  // 50.
  std::uint64_t scale = 100;
  bool rest = false;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits past the third add nothing themselves, but are still checked, and a non-zero one is
    // remembered for rounding up.
    if (scale == 0) {
      rest = rest || c != '0';
      continue;
    }
    millis += scale * static_cast<std::uint64_t>(c - '0');
    scale /= 10;
  }
  // Rounding comes before the test for zero, so "0.0001" becomes 1 millisecond, while "0.0000" is
  // still refused.
  if (rest) ++millis;
  if (millis == 0) return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(millis));
}

}  // namespace

platform::Result<IsolationSettings> read_isolation_settings(const EnvLookup& env) {
  IsolationSettings settings;
  const auto mode_text = setting_text(env, "TEST_RUNNER_ISOLATION");
  if (!mode_text) return mode_text.error();
  if (const std::optional<std::string>& mode = *mode_text) {
    if (*mode == "process") {
      settings.mode = Isolation::kProcess;
    } else if (*mode != "thread") {
      return failure("TEST_RUNNER_ISOLATION is `" + *mode + "`, should be `thread` or `process`.");
    }
  }
  const auto kill_after_text = setting_text(env, "TEST_RUNNER_KILL_AFTER");
  if (!kill_after_text) return kill_after_text.error();
  const std::optional<std::string>& kill_after = *kill_after_text;
  if (!kill_after) return settings;
  // The value is checked before the mode, so a malformed time is reported as such even in thread
  // mode. None from the parser means a fault here, because an unset variable has already returned.
  settings.kill_after = parse_positive_seconds(*kill_after);
  if (!settings.kill_after) {
    return failure("TEST_RUNNER_KILL_AFTER is `" + *kill_after +
                   "`, should be a positive number of seconds.");
  }
  if (settings.mode != Isolation::kProcess) {
    return failure(
        "TEST_RUNNER_KILL_AFTER is set, but only tests in processes of their own can be killed: "
        "set TEST_RUNNER_ISOLATION=process too.");
  }
  // The text is kept as the user wrote it, beside the parsed time, which may have been rounded.
  settings.kill_after_text = *kill_after;
  return settings;
}

Checked<std::optional<std::string>> read_xml_output_file(const EnvLookup& env) {
  auto path = path_setting(env, kXmlOutputFileVariable);
  // An empty path counts as unset, so readers of the setting need only one test for "no file". A
  // fault fails the first condition and is returned unchanged below.
  if (path && *path && (*path)->empty()) return std::optional<std::string>();
  return path;
}

Checked<BacktraceSetting> read_backtrace_setting(const EnvLookup& env) {
  const auto value = setting_text(env, kBacktraceVariable);
  if (!value) return value.error();
  // Unset and "0" are off. Any other text than "full", the empty one included, asks for the short
  // form, so this setting has no wrong value, only text that cannot be read.
  if (!*value || **value == "0") return BacktraceSetting::kOff;
  if (**value == "full") return BacktraceSetting::kFull;
  return BacktraceSetting::kShort;
}

Checked<StatusSetting> read_status_setting(const EnvLookup& env) {
  const auto value = setting_text(env, "TEST_RUNNER_STATUS");
  if (!value) return value.error();
  if (!*value || **value == "auto") return StatusSetting::kAuto;
  if (**value == "never") return StatusSetting::kNever;
  // An empty value ends up here as well: only an unset variable stands for `auto`.
  return failure("TEST_RUNNER_STATUS is `" + **value + "`, should be `auto` or `never`.");
}

Checked<std::optional<std::chrono::milliseconds>> read_slowest_setting(const EnvLookup& env) {
  const auto value = setting_text(env, "TEST_RUNNER_SLOWEST");
  if (!value) return value.error();
  if (!*value) return std::optional<std::chrono::milliseconds>();
  // Zero is refused like text that is no number, since the parser gives none for both; leaving the
  // variable unset is how to go without the list.
  if (auto seconds = parse_positive_seconds(**value)) return seconds;
  return failure("TEST_RUNNER_SLOWEST is `" + **value +
                 "`, should be a positive number of seconds.");
}

Checked<std::uint64_t> read_retries_setting(const EnvLookup& env) {
  const auto value = setting_text(env, "TEST_RUNNER_RETRIES");
  if (!value) return value.error();
  if (!*value) return std::uint64_t{0};
  if (const ParsedNumber parsed = parse_u64(**value); parsed.value) return *parsed.value;
  return failure("TEST_RUNNER_RETRIES is `" + **value +
                 "`, should be a number of retries (0 or more).");
}

Checked<std::optional<std::string>> read_trace_file(const EnvLookup& env) {
  auto path = path_setting(env, kTraceFileVariable);
  if (path && *path && (*path)->empty()) return std::optional<std::string>();
  return path;
}

Settings read_settings(const EnvLookup& env) {
  Settings settings;
  // Being set is what counts here, whatever the value: "0" switches this on, whereas setting_on
  // would read it as off.
  settings.unstable = [&]() -> Checked<bool> {
    const auto value = setting_text(env, "TEST_RUNNER_UNSTABLE");
    if (!value) return value.error();
    return value->has_value();
  }();
  settings.no_capture = setting_on(env, "TEST_RUNNER_NOCAPTURE");
  settings.shuffle = setting_on(env, "TEST_RUNNER_SHUFFLE");
  settings.shuffle_seed = read_shuffle_seed_setting(env);
  settings.time = read_time_options(env);
  settings.threads = read_threads_setting(env);
  settings.isolation = read_isolation_settings(env);
  settings.shard = read_shard_settings(env);
  settings.xml_output_file = read_xml_output_file(env);
  settings.backtrace = read_backtrace_setting(env);
  settings.status = read_status_setting(env);
  settings.slowest = read_slowest_setting(env);
  settings.trace_file = read_trace_file(env);
  settings.retries = read_retries_setting(env);
  // These are stored as looked up, unset or unreadable ones included, so no fault is raised for
  // them here. A name that terminal code comes to need must be added to this list, or terminal_env
  // will not find it.
  for (std::string_view name : {"TERM", "TERMINFO", "TERMINFO_DIRS", "HOME", "MSYSCON"}) {
    settings.terminal.emplace_back(name, env(name));
  }
  return settings;
}

// The returned lookup refers to `settings.terminal` and does not copy it, so `settings` must
// outlive every use of the lookup. A name that was not stored gets a default EnvText, even if the
// environment has it.
EnvLookup terminal_env(const Settings& settings) {
  return [&terminal = settings.terminal](std::string_view name) {
    for (const auto& [held, value] : terminal) {
      if (held == name) return value;
    }
    return platform::EnvText{};
  };
}

}  // namespace runner
