/*
 * Reads the time limit of a hook run from text and words the notice for a run that was cut short.
 * A setting passes from the environment through the parser into one kept result, which
 * run_hook_check copies into its run limits; the notice turns that limit back into seconds. The
 * arithmetic is on whole milliseconds throughout, so no floating-point rounding can shift a limit.
 */
#include "tests/primer_first_run/hook_limits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "runner/settings.h"

namespace primer {
namespace {

// Caps the digits before they are summed, so the total stays far inside 64 bits. Leading zeros
// count too: "00000060" is refused.
constexpr std::size_t kMaxWholeDigits = 7;  // 1,000,000 s is the most
constexpr std::int64_t kMaxMillis = 1'000'000'000;

// True for empty text as well, so callers test for emptiness themselves.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Milliseconds in "WHOLE[.FRACTION]", the fraction rounded up to a whole
// millisecond; none when the text is not of that form.
std::optional<std::int64_t> millis_of(std::string_view value) {
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  if (whole.empty() || whole.size() > kMaxWholeDigits || !all_digits(whole)) return std::nullopt;
  // The point itself is tested because "2" and "2." both leave the fraction empty, and only the
  // first is valid.
  if (point != std::string_view::npos && (fraction.empty() || !all_digits(fraction))) {
    return std::nullopt;
  }
  std::int64_t millis = 0;
  for (char c : whole) millis = millis * 10 + (c - '0');
  // Missing digits count as zeros: "2.5" goes 2, 25, 250, 2500.
  for (std::size_t i = 0; i < 3; ++i) {
    millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  // "1.2345" has 1234 here and becomes 1235; "1.0000" stays 1000.
  if (fraction.size() > 3 && fraction.find_first_not_of('0', 3) != std::string_view::npos) {
    ++millis;
  }
  return millis;
}

}  // namespace

platform::Result<std::chrono::milliseconds> parse_time_limit(std::string_view value) {
  const std::optional<std::int64_t> millis = millis_of(value);
  // Checked after rounding, so "0.0001" passes as 1 ms while "1000000.0001" is one over and
  // refused.
  if (!millis || *millis <= 0 || *millis > kMaxMillis) {
    return platform::Error::custom(
        platform::ErrorKind::InvalidInput,
        std::string(kTimeLimitVariable) + " is `" + std::string(value) +
            "`, should be a number of seconds above 0 and at most 1000000, "
            "such as 60 or 2.5.");
  }
  return std::chrono::milliseconds(*millis);
}

platform::Result<std::chrono::milliseconds> read_time_limit(const runner::EnvLookup& env) {
  const auto value = runner::setting_text(env, kTimeLimitVariable);
  if (!value) return value.error();
  if (!*value) return kDefaultTimeLimit;
  return parse_time_limit(**value);
}

const platform::Result<std::chrono::milliseconds>& hook_time_limit() {
  // Read at the first call, which the suite's entry makes before the
  // runner starts; a scenario's own changes to the environment come later.
  static const platform::Result<std::chrono::milliseconds> limit =
      read_time_limit(runner::process_env());
  return limit;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  std::string text = std::to_string(limit.count() / 1000);
  if (const auto part = limit.count() % 1000; part != 0) {
    // The added 1000 keeps leading zeros: 1 gives "1001", then "001". The part is not 0, so the
    // trimming loop stops at a non-zero digit.
    std::string digits = std::to_string(1000 + part).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

runner::Message cut_short_message(const platform::ProcessResult& result,
                                  const platform::RunLimits& limits, const OutputText& err,
                                  const OutputText& out) {
  std::string what;
  // Every end other than a timeout gets the second wording, so callers rule out kFinished first.
  if (result.end == platform::RunEnd::kTimedOut) {
    what = "qor hook-check did not finish within " +
           seconds_text(limits.time_limit.value_or(kDefaultTimeLimit)) + " s (" +
           std::string(kTimeLimitVariable) + ") and was killed with every process it started";
  } else {
    what = "qor hook-check exited, but a process it left behind still held its output open " +
           std::to_string(limits.output_grace.count()) + " ms later";
  }
  return std::move(what) + "; stderr=" + runner::shown(err) + " stdout=" + runner::shown(out);
}

}  // namespace primer
