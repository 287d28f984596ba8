/*
 * Turns the text of environment settings into checked values, with defaults for those that are
 * unset. Whole numbers go through parse_u64, while the kill limit has a reader of its own because
 * it allows a fraction. Every reader gets its settings through the lookup passed in and keeps no
 * state between calls. It stops at the first fault and returns an error that quotes or names the
 * setting, so the order of the checks decides which message a user with several faults sees.
 */
#include "runner/settings.h"

#include <chrono>
#include <limits>

namespace runner {
namespace {

// All faults share one error kind, so callers can tell them apart only by the message.
platform::Error failure(std::string message) {
  return platform::Error::custom(platform::ErrorKind::InvalidInput, std::move(message));
}

// Milliseconds from an unsigned count. std::chrono::milliseconds is signed, so
// a count past its range is held at the largest duration instead of wrapping
// into a negative one.
std::chrono::milliseconds to_millis(std::uint64_t count) {
  using Rep = std::chrono::milliseconds::rep;
  // The limit is cast to unsigned, not the count to signed: a count past the limit would turn
  // negative and pass the comparison.
  if (count > static_cast<std::uint64_t>(std::numeric_limits<Rep>::max())) {
    return std::chrono::milliseconds::max();
  }
  return std::chrono::milliseconds(static_cast<Rep>(count));
}

}  // namespace

ParsedNumber parse_u64(std::string_view text) {
  if (text.empty()) return {std::nullopt, kReasonEmpty};
  std::string_view digits = text;
  // One plus is dropped; in "++1" the second reaches the loop below and is refused as a bad digit.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty()) return {std::nullopt, kReasonInvalidDigit};
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {std::nullopt, kReasonInvalidDigit};
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying, as unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a next digit 5 gives exactly the maximum and passes; for 6
    // the bound is one lower and the number is refused.
    if (value > (kMax - digit) / 10) return {std::nullopt, kReasonTooLarge};
    value = value * 10 + digit;
  }
  return {value, {}};
}

platform::Result<std::uint64_t> worker_count(const RunOptions& options, const EnvLookup& env,
                                             unsigned available_processors) {
  if (options.test_threads) return *options.test_threads;
  if (const auto value = env("TEST_RUNNER_THREADS")) {
    const ParsedNumber parsed = parse_u64(*value);
    // Zero is a valid number but no usable worker count, so it gets the same message as text that
    // is no number.
    if (!parsed.value || *parsed.value == 0) {
      return failure("TEST_RUNNER_THREADS is `" + *value + "`, should be a positive integer.");
    }
    return *parsed.value;
  }
  return available_processors == 0 ? 1 : std::uint64_t{available_processors};
}

platform::Result<TimeThreshold> parse_threshold(std::string_view setting_name,
                                                std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    return failure("Duration variable " + std::string(setting_name) +
                   " expected to have 2 numbers separated by comma, but got " + std::string(value));
  }
  // The comma was found, so comma + 1 is at most the size and substr cannot throw; "5," gives an
  // empty second part, which parse_u64 refuses.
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
  // Compares the raw counts, before to_millis: two different counts past its range would both
  // become the maximum and look equal.
  if (millis[0] > millis[1]) {
    return failure("Test execution warn time should be less or equal to the critical time");
  }
  return TimeThreshold{to_millis(millis[0]), to_millis(millis[1])};
}

platform::Result<TimeOptions> read_time_options(bool error_on_excess, const EnvLookup& env) {
  TimeOptions time;
  time.error_on_excess = error_on_excess;
  // Pairs each setting with a pointer into `time`, so the loop overwrites just the thresholds
  // whose setting is present.
  const struct {
    std::string_view name;
    TimeThreshold* target;
  } settings[] = {{"TEST_RUNNER_TIME_UNIT", &time.unit},
                  {"TEST_RUNNER_TIME_INTEGRATION", &time.integration},
                  {"TEST_RUNNER_TIME_DOCTEST", &time.doctest}};
  for (const auto& setting : settings) {
    const auto value = env(setting.name);
    if (!value) continue;
    auto threshold = parse_threshold(setting.name, *value);
    if (!threshold) return threshold.error();
    *setting.target = *threshold;
  }
  return time;
}

// The result has two layers: an error for a bad value, and inside a success an empty optional for
// an unset one. Zero is accepted as a seed.
platform::Result<std::optional<std::uint64_t>> read_shuffle_seed_setting(const EnvLookup& env) {
  const auto value = env("TEST_RUNNER_SHUFFLE_SEED");
  if (!value) return std::optional<std::uint64_t>();
  const ParsedNumber parsed = parse_u64(*value);
  if (!parsed.value) {
    return failure("TEST_RUNNER_SHUFFLE_SEED is `" + *value + "`, should be a number.");
  }
  return std::optional<std::uint64_t>(*parsed.value);
}

platform::Result<ShardSettings> read_shard_settings(const EnvLookup& env) {
  ShardSettings shard;
  // Read before the early return below, so the path is passed on even when no shards are asked
  // for.
  shard.status_file = env("TEST_SHARD_STATUS_FILE");
  const auto total = env("TEST_TOTAL_SHARDS");
  const auto index = env("TEST_SHARD_INDEX");
  if (!total && !index) return shard;
  if (!total || !index) {
    // Exactly one of the two is set at this point, so testing `total` is enough to name both the
    // present and the absent one.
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
  // Needs both numbers parsed first. With a total of 2, indexes 0 and 1 pass.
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
  // Without a dot, find gives npos and this takes the whole text. With two dots the second stays
  // in the fraction and fails its digit check.
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // Refuses "" and ".", while ".5" and "5." each have one part and go on.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Nine digits keep the result below 1e12 milliseconds, so the arithmetic below cannot overflow.
  // Leading zeros count towards the nine.
  if (whole.size() > 9) return std::nullopt;
  std::uint64_t millis = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    millis = millis * 10 + static_cast<std::uint64_t>(c - '0');
  }
  millis *= 1000;
  std::uint64_t scale = 100;
  bool rest = false;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    // The scale runs 100, 10, 1, 0, so "0.25" adds 200 and 50. Later digits only record whether
    // something is left over, but are still checked to be digits.
    if (scale == 0) {
      rest = rest || c != '0';
      continue;
    }
    millis += scale * static_cast<std::uint64_t>(c - '0');
    scale /= 10;
  }
  // "0.0001" becomes 1 ms here, so what is still zero afterwards had no digit but zeros.
  if (rest) ++millis;
  if (millis == 0) return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(millis));
}

}  // namespace

platform::Result<IsolationSettings> read_isolation_settings(const EnvLookup& env) {
  IsolationSettings settings;
  if (const auto mode = env("TEST_RUNNER_ISOLATION")) {
    if (*mode == "process") {
      settings.mode = Isolation::kProcess;
    } else if (*mode != "thread") {
      return failure("TEST_RUNNER_ISOLATION is `" + *mode + "`, should be `thread` or `process`.");
    }
  }
  const auto kill_after = env("TEST_RUNNER_KILL_AFTER");
  if (!kill_after) return settings;
  settings.kill_after = parse_positive_seconds(*kill_after);
  if (!settings.kill_after) {
    return failure("TEST_RUNNER_KILL_AFTER is `" + *kill_after +
                   "`, should be a positive number of seconds.");
  }
  // Comes after the value check, so a malformed limit in thread mode is reported as malformed.
  if (settings.mode != Isolation::kProcess) {
    return failure(
        "TEST_RUNNER_KILL_AFTER is set, but only tests in processes of their own can be killed: "
        "set TEST_RUNNER_ISOLATION=process too.");
  }
  settings.kill_after_text = *kill_after;
  return settings;
}

}  // namespace runner
