// The messages of the checks in runner/expect.h.
#include "runner/expect.h"

#include <bit>

#include "runner/line_diff.h"

namespace runner {
namespace check_impl {

// The debug renderings are what the reader sees; `left_text` and `right_text` are the raw texts,
// used only to decide on a diff and to build it.
std::string expect_message(std::string_view expression, std::string_view left_debug,
                           std::string_view right_debug, const std::string* message,
                           std::optional<std::string_view> left_text,
                           std::optional<std::string_view> right_text) {
  std::string text = "check `";
  text += expression;
  text += "` failed";
  if (message) text += ": " + *message;
  text += "\n  left: ";
  text += left_debug;
  text += "\n right: ";
  text += right_debug;
  // A diff needs both sides to be text and a line break in at least one; without that, the two
  // value lines already show the difference.
  if (left_text && right_text &&
      (left_text->find('\n') != std::string_view::npos ||
       right_text->find('\n') != std::string_view::npos)) {
    text += "\n  diff (- left, + right):\n";
    text += line_diff(*left_text, *right_text);
    // Drops the line end that closes the diff, so the message ends on its last line, as it does
    // without a diff.
    text.pop_back();
  }
  return text;
}

std::optional<std::uint64_t> ulps_apart(double left, double right) {
  // A NaN has no place on the scale. With no distance, RUNNER_DETAIL_ULPS fails the check however
  // large its limit is.
  if (std::isnan(left) || std::isnan(right)) return std::nullopt;
  // On this scale adjacent doubles are adjacent integers, negatives below.
  const auto scale = [](double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
    // Negative bit patterns grow away from zero, so they are negated to run downwards; positive
    // ones move up by 2^63. Both zeros land on 2^63, and the smallest negative and positive
    // numbers on 2^63 - 1 and 2^63 + 1, two apart.
    return (bits & kSign) ? ~bits + 1 : bits | kSign;
  };
  const std::uint64_t a = scale(left);
  const std::uint64_t b = scale(right);
  // Unsigned subtraction would wrap if the smaller came first.
  return a > b ? a - b : b - a;
}

std::string near_message(std::string_view expression, double left, double right, double tolerance) {
  return "check `" + std::string(expression) + "` failed\n  left: " + debug_value(left) +
         "\n right: " + debug_value(right) + "\n  apart: " + debug_value(std::fabs(left - right)) +
         ", more than " + debug_value(tolerance);
}

// An empty `apart` is worded as a NaN, without looking at the values themselves.
std::string ulps_message(std::string_view expression, double left, double right,
                         std::uint64_t max_ulps, std::optional<std::uint64_t> apart) {
  return "check `" + std::string(expression) + "` failed\n  left: " + debug_value(left) +
         "\n right: " + debug_value(right) + "\n  apart: " +
         (apart ? std::to_string(*apart) + " ulps" : std::string("not comparable (NaN)")) +
         ", more than " + std::to_string(max_ulps);
}

}  // namespace check_impl
}  // namespace runner
