// Checks of the native authoring API that show the expressions as well as
// the values: non-fatal checks (RUNNER_EXPECT...), which record their
// failure and let the test go on, to fail once at its end listing every
// failed check (runner/check_log.h); floating-point checks with an absolute
// tolerance or a distance in units in the last place; a check of an
// exception's type and message; and a skip decided at run time.
//
//   RUNNER_EXPECT(parsed.has_value());
//   RUNNER_EXPECT_EQ(section.name, "core");      // also _NE, _LT, _LE, _GT, _GE
//   RUNNER_EXPECT_NEAR(ratio, 0.3, 1e-9);        // |left - right| <= tolerance
//   RUNNER_EXPECT_ULPS(sum, 0.3, 4);             // at most 4 representable steps apart
//   RUNNER_ASSERT_NEAR(...), RUNNER_ASSERT_ULPS(...)   // the fatal forms
//   RUNNER_ASSERT_THROWS_WITH(parse("["), ParseError, "unclosed section");
//   RUNNER_SKIP("needs a network");               // reported as ignored, with the reason
//
// A failed comparison shows "check `EXPR op EXPR` failed", then both values
// (runner/debug_render.h); two texts of several lines also get a line diff.
#pragma once

#include "platform/requires_cxx20.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "runner/check_log.h"
#include "runner/checks.h"
#include "runner/debug_render.h"

namespace runner {
namespace check_impl {

// "check `EXPR` failed" and the values, with a line diff of two multi-line
// texts; `message` (may be null) follows the head after ": ".
std::string expect_message(std::string_view expression, std::string_view left_debug,
                           std::string_view right_debug, const std::string* message,
                           std::optional<std::string_view> left_text,
                           std::optional<std::string_view> right_text);

template <typename T>
std::optional<std::string_view> as_text(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_null_pointer_v<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return std::nullopt;
    }
    return std::string_view(value);
  } else {
    return std::nullopt;
  }
}

template <typename L, typename R, typename MessageFn>
std::string comparison_text(std::string_view expression, const L& left, const R& right,
                            MessageFn message_fn) {
  const std::optional<std::string> message = given_message(message_fn);
  return expect_message(expression, debug_value(left), debug_value(right),
                        message ? &*message : nullptr, as_text(left), as_text(right));
}

// The distance between two doubles in representable steps; none with a NaN.
std::optional<std::uint64_t> ulps_apart(double left, double right);

std::string near_message(std::string_view expression, double left, double right, double tolerance);
std::string ulps_message(std::string_view expression, double left, double right,
                         std::uint64_t max_ulps, std::optional<std::uint64_t> apart);

inline bool near(double left, double right, double tolerance) {
  return std::fabs(left - right) <= tolerance;  // false with a NaN
}

}  // namespace check_impl
}  // namespace runner

#define RUNNER_DETAIL_EXPECT_COMPARE(left, right, op, fn, message_fn, on_failure)              \
  do {                                                                                         \
    const auto& runner_left_ = (left);                                                         \
    const auto& runner_right_ = (right);                                                       \
    if (!::runner::check_impl::fn(runner_left_, runner_right_)) {                              \
      on_failure(RUNNER_HERE,                                                                  \
                 ::runner::check_impl::comparison_text(#left " " #op " " #right, runner_left_, \
                                                       runner_right_, message_fn));            \
    }                                                                                          \
  } while (0)
#define RUNNER_DETAIL_RECORD ::runner::record_check_failure

#define RUNNER_EXPECT(cond)                                                               \
  do {                                                                                    \
    if (!(cond)) ::runner::record_check_failure(RUNNER_HERE, "check `" #cond "` failed"); \
  } while (0)
#define RUNNER_EXPECT_MSG(cond, message)                                                   \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      ::runner::record_check_failure(RUNNER_HERE,                                          \
                                     "check `" #cond "` failed: " + std::string(message)); \
    }                                                                                      \
  } while (0)

#define RUNNER_EXPECT_EQ(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, ==, equal, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_NE(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, !=, not_equal, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_LT(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, <, less, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_LE(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, <=, less_equal, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_GT(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, >, greater, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_GE(left, right) \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, >=, greater_equal, nullptr, RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_EQ_MSG(left, right, message)                                        \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, ==, equal, RUNNER_DETAIL_MESSAGE_FN(message), \
                               RUNNER_DETAIL_RECORD)
#define RUNNER_EXPECT_NE_MSG(left, right, message)                                            \
  RUNNER_DETAIL_EXPECT_COMPARE(left, right, !=, not_equal, RUNNER_DETAIL_MESSAGE_FN(message), \
                               RUNNER_DETAIL_RECORD)

// Floating-point checks, fatal (ASSERT) and not (EXPECT).
#define RUNNER_DETAIL_NEAR(left, right, tolerance, on_failure)                             \
  do {                                                                                     \
    const double runner_left_ = static_cast<double>(left);                                 \
    const double runner_right_ = static_cast<double>(right);                               \
    const double runner_tolerance_ = static_cast<double>(tolerance);                       \
    if (!::runner::check_impl::near(runner_left_, runner_right_, runner_tolerance_)) {     \
      on_failure(RUNNER_HERE, ::runner::check_impl::near_message(                          \
                                  #left " == " #right " within " #tolerance, runner_left_, \
                                  runner_right_, runner_tolerance_));                      \
    }                                                                                      \
  } while (0)
#define RUNNER_DETAIL_ULPS(left, right, max_ulps, on_failure)                                     \
  do {                                                                                            \
    const double runner_left_ = static_cast<double>(left);                                        \
    const double runner_right_ = static_cast<double>(right);                                      \
    const std::uint64_t runner_max_ = static_cast<std::uint64_t>(max_ulps);                       \
    const auto runner_apart_ = ::runner::check_impl::ulps_apart(runner_left_, runner_right_);     \
    if (!runner_apart_ || *runner_apart_ > runner_max_) {                                         \
      on_failure(RUNNER_HERE, ::runner::check_impl::ulps_message(                                 \
                                  #left " == " #right " within " #max_ulps " ulps", runner_left_, \
                                  runner_right_, runner_max_, runner_apart_));                    \
    }                                                                                             \
  } while (0)
#define RUNNER_DETAIL_FAIL_AT(where, message) ::runner::fail_at(where, message)
#define RUNNER_EXPECT_NEAR(left, right, tolerance) \
  RUNNER_DETAIL_NEAR(left, right, tolerance, RUNNER_DETAIL_RECORD)
#define RUNNER_ASSERT_NEAR(left, right, tolerance) \
  RUNNER_DETAIL_NEAR(left, right, tolerance, RUNNER_DETAIL_FAIL_AT)
#define RUNNER_EXPECT_ULPS(left, right, max_ulps) \
  RUNNER_DETAIL_ULPS(left, right, max_ulps, RUNNER_DETAIL_RECORD)
#define RUNNER_ASSERT_ULPS(left, right, max_ulps) \
  RUNNER_DETAIL_ULPS(left, right, max_ulps, RUNNER_DETAIL_FAIL_AT)

// Passes when `expr` throws `type` (or a type derived from it) whose what()
// holds `text`; fails when it returns, throws another type, or the message
// lacks the text.
#define RUNNER_ASSERT_THROWS_WITH(expr, type, text)                              \
  do {                                                                           \
    std::string runner_thrown_ = "nothing";                                      \
    try {                                                                        \
      static_cast<void>(expr);                                                   \
    } catch (const type& runner_error_) {                                        \
      const std::string_view runner_what_ = runner_error_.what();                \
      if (runner_what_.find(text) != std::string_view::npos) break;              \
      runner_thrown_ = #type ": " + ::runner::debug(runner_what_);               \
    } catch (const ::runner::FailureSignal&) {                                   \
      throw;                                                                     \
    } catch (...) {                                                              \
      runner_thrown_ = ::runner::thrown_description();                           \
    }                                                                            \
    ::runner::fail_at(RUNNER_HERE, "check `" #expr " throws " #type " with " +   \
                                       ::runner::debug(std::string_view(text)) + \
                                       "` failed\n  thrown: " + runner_thrown_); \
  } while (0)

// Ends the test here as skipped: reported as ignored, with the reason.
#define RUNNER_SKIP(reason) ::runner::skip_test(std::string(reason))
