// Checks that end the running test with a failure notice.
//
// A failed check composes its message, writes the notice (runner/notice.h)
// into the test's captured output, or to standard error when nothing
// captures, and then throws `FailureSignal`. The unwinding releases what the
// test created, in reverse order of creation, and the runner records the
// failure.
//
// Messages are built lazily: the message expression of a check is evaluated
// only when the check fails.
//
//   RUNNER_ASSERT(out.status.success());          // "assertion failed: out.status.success()"
//   RUNNER_ASSERT_MSG(ok, "exit non-zero: " + debug(status));
//   RUNNER_ASSERT_EQ_MSG(before, after, "sentinel must be unchanged");
//   RUNNER_ASSERT_LT(elapsed, limit);             // also _NE, _LE, _GT, _GE
//   RUNNER_ASSERT_THROWS(parse("{"), ParseError);
//   RUNNER_ASSERT_NOTHROW(parse("{}"));
//   RUNNER_FAIL("expected PreToolUse envelope; stdout=" + text);
//   auto text = runner::require(read_file(...));  // absent: fixed sentence
//   auto home = runner::require_ok(TempHome::create());
//
// The functions a failed check passes through are listed in kRunnerFrames
// (runner/notice.h), so that short backtraces start at the check.
#pragma once

#include "platform/requires_cxx20.h"

#include <concepts>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/error.h"
#include "runner/debug_render.h"
#include "runner/notice.h"

namespace runner {

// Thrown by a failed check after its notice has been written. Deliberately not
// derived from std::exception, so that `catch (const std::exception&)` in test
// code does not swallow a failure. `payload` is the message text.
struct FailureSignal {
  std::string payload;
};

// Thrown by skip_test: the test ends there and is reported as ignored with
// `reason`. Not derived from std::exception, like FailureSignal.
struct SkipSignal {
  std::string reason;
};

// Ends the running test as skipped, a decision taken at run time (a missing
// tool, an unsupported platform): the reports show it as ignored with
// `reason`, as they show a test marked ignored with its ignore message.
[[noreturn]] void skip_test(std::string reason);

// Writes the notice for `message` at `where` and throws FailureSignal.
[[noreturn]] void fail_at(const Location& where, const std::string& message);

// The message of a failed comparison check: "assertion `left OP right`
// failed", then ": " and `message` when there is one, then the two values on
// lines of their own, the colons lined up.
std::string comparison_message(std::string_view op, std::string_view left_debug,
                               std::string_view right_debug, const std::string* message);

// The message of a failed throws check: "assertion `EXPR throws TYPE`
// failed" (": " and `message` when there is one), then the expected type and
// what was thrown instead ("nothing" when the expression returned).
std::string throws_message(std::string_view expression, std::string_view expected_type,
                           std::string_view thrown, const std::string* message);

// The message of a failed no-throw check: "assertion `EXPR does not throw`
// failed" (": " and `message`), then what was thrown.
std::string nothrow_message(std::string_view expression, std::string_view thrown,
                            const std::string* message);

// What the exception being handled is, for the two messages above: its type,
// and for a std::exception ": " and the debug rendering of its what() text.
// Call only inside a catch block.
std::string thrown_description();

// The checks' own helpers, in a namespace of their own that short
// backtraces leave out like fail_at itself.
namespace check_impl {

// Integers that std::cmp_equal and friends take: not bool, not characters.
template <typename T>
concept PlainInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                       !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                       !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// The comparisons behind the checks. Two integers compare by value, so that
// -1 is less than 0u and a size compares with an int without a warning.
#define RUNNER_DETAIL_COMPARISON(fn, op, cmp)         \
  template <typename L, typename R>                   \
  bool fn(const L& left, const R& right) {            \
    if constexpr (PlainInteger<L> && PlainInteger<R>) \
      return cmp(left, right);                        \
    else                                              \
      return left op right;                           \
  }
RUNNER_DETAIL_COMPARISON(equal, ==, std::cmp_equal)
RUNNER_DETAIL_COMPARISON(not_equal, !=, std::cmp_not_equal)
RUNNER_DETAIL_COMPARISON(less, <, std::cmp_less)
RUNNER_DETAIL_COMPARISON(less_equal, <=, std::cmp_less_equal)
RUNNER_DETAIL_COMPARISON(greater, >, std::cmp_greater)
RUNNER_DETAIL_COMPARISON(greater_equal, >=, std::cmp_greater_equal)
#undef RUNNER_DETAIL_COMPARISON

// The message a check's caller gave, built only now that the check failed;
// none for the checks without a message (`message_fn` is nullptr).
template <typename MessageFn>
std::optional<std::string> given_message(MessageFn message_fn) {
  if constexpr (std::is_null_pointer_v<MessageFn>) {
    return std::nullopt;
  } else {
    return std::string(message_fn());
  }
}

template <typename L, typename R, typename MessageFn>
[[noreturn]] void fail_comparison(const Location& where, std::string_view op, const L& left,
                                  const R& right, MessageFn message_fn) {
  const std::optional<std::string> message = given_message(message_fn);
  fail_at(where, comparison_message(op, debug_value(left), debug_value(right),
                                    message ? &*message : nullptr));
}

template <typename MessageFn>
[[noreturn]] void fail_throws(const Location& where, std::string_view expression,
                              std::string_view expected_type, std::string_view thrown,
                              MessageFn message_fn) {
  const std::optional<std::string> message = given_message(message_fn);
  fail_at(where, throws_message(expression, expected_type, thrown, message ? &*message : nullptr));
}

template <typename MessageFn>
[[noreturn]] void fail_nothrow(const Location& where, std::string_view expression,
                               std::string_view thrown, MessageFn message_fn) {
  const std::optional<std::string> message = given_message(message_fn);
  fail_at(where, nothrow_message(expression, thrown, message ? &*message : nullptr));
}

}  // namespace check_impl

// The required value of `value`; absent ends the test with a fixed sentence.
template <typename T>
T require(std::optional<T> value, std::source_location loc = std::source_location::current()) {
  if (!value) fail_at(Location::from(loc), "called `Option::unwrap()` on a `None` value");
  return std::move(*value);
}
template <typename T>
T require_msg(std::optional<T> value, const std::string& message,
              std::source_location loc = std::source_location::current()) {
  if (!value) fail_at(Location::from(loc), message);
  return std::move(*value);
}
// The value of a Result; an error ends the test with "<sentence or message>: <error>".
template <typename T>
T require_ok(platform::Result<T> result,
             std::source_location loc = std::source_location::current()) {
  if (!result) {
    fail_at(Location::from(loc),
            "called `Result::unwrap()` on an `Err` value: " + result.error().render());
  }
  return std::move(result.value());
}
template <typename T>
T require_ok_msg(platform::Result<T> result, const std::string& message,
                 std::source_location loc = std::source_location::current()) {
  if (!result) fail_at(Location::from(loc), message + ": " + result.error().render());
  return std::move(result.value());
}
inline void require_ok(const platform::Status& status,
                       std::source_location loc = std::source_location::current()) {
  if (!status) {
    fail_at(Location::from(loc),
            "called `Result::unwrap()` on an `Err` value: " + status.error().render());
  }
}
inline void require_ok_msg(const platform::Status& status, const std::string& message,
                           std::source_location loc = std::source_location::current()) {
  if (!status) fail_at(Location::from(loc), message + ": " + status.error().render());
}

}  // namespace runner

#define RUNNER_HERE ::runner::Location::from(std::source_location::current())

#define RUNNER_ASSERT(cond)                                                  \
  do {                                                                       \
    if (!(cond)) ::runner::fail_at(RUNNER_HERE, "assertion failed: " #cond); \
  } while (0)

#define RUNNER_ASSERT_MSG(cond, message)                    \
  do {                                                      \
    if (!(cond)) ::runner::fail_at(RUNNER_HERE, (message)); \
  } while (0)

#define RUNNER_FAIL(message) ::runner::fail_at(RUNNER_HERE, (message))

// Comparison checks. The values are evaluated once each; on failure they
// show through debug_value (runner/debug_render.h), so any type compiles.
// The _MSG forms evaluate their message only when the check fails.
#define RUNNER_DETAIL_COMPARE(left, right, op, fn, message_fn)                             \
  do {                                                                                     \
    const auto& runner_left_ = (left);                                                     \
    const auto& runner_right_ = (right);                                                   \
    if (!::runner::check_impl::fn(runner_left_, runner_right_)) {                          \
      ::runner::check_impl::fail_comparison(RUNNER_HERE, #op, runner_left_, runner_right_, \
                                            message_fn);                                   \
    }                                                                                      \
  } while (0)
#define RUNNER_DETAIL_MESSAGE_FN(message) [&] { return std::string(message); }

#define RUNNER_ASSERT_EQ(left, right) RUNNER_DETAIL_COMPARE(left, right, ==, equal, nullptr)
#define RUNNER_ASSERT_NE(left, right) RUNNER_DETAIL_COMPARE(left, right, !=, not_equal, nullptr)
#define RUNNER_ASSERT_LT(left, right) RUNNER_DETAIL_COMPARE(left, right, <, less, nullptr)
#define RUNNER_ASSERT_LE(left, right) RUNNER_DETAIL_COMPARE(left, right, <=, less_equal, nullptr)
#define RUNNER_ASSERT_GT(left, right) RUNNER_DETAIL_COMPARE(left, right, >, greater, nullptr)
#define RUNNER_ASSERT_GE(left, right) RUNNER_DETAIL_COMPARE(left, right, >=, greater_equal, nullptr)

#define RUNNER_ASSERT_EQ_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, ==, equal, RUNNER_DETAIL_MESSAGE_FN(message))
#define RUNNER_ASSERT_NE_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, !=, not_equal, RUNNER_DETAIL_MESSAGE_FN(message))
#define RUNNER_ASSERT_LT_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, <, less, RUNNER_DETAIL_MESSAGE_FN(message))
#define RUNNER_ASSERT_LE_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, <=, less_equal, RUNNER_DETAIL_MESSAGE_FN(message))
#define RUNNER_ASSERT_GT_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, >, greater, RUNNER_DETAIL_MESSAGE_FN(message))
#define RUNNER_ASSERT_GE_MSG(left, right, message) \
  RUNNER_DETAIL_COMPARE(left, right, >=, greater_equal, RUNNER_DETAIL_MESSAGE_FN(message))

// Throws checks. RUNNER_ASSERT_THROWS passes when `expr` throws `type` (or a
// type derived from it) and fails when it returns or throws anything else; a
// failed check inside `expr` still ends the test as that check's failure.
// Wrap an expression holding a bare comma in parentheses.
#define RUNNER_DETAIL_THROWS(expr, type, message_fn)                                          \
  do {                                                                                        \
    std::string runner_thrown_ = "nothing";                                                   \
    try {                                                                                     \
      static_cast<void>(expr);                                                                \
    } catch (const type&) {                                                                   \
      break;                                                                                  \
    } catch (const ::runner::FailureSignal&) {                                                \
      throw;                                                                                  \
    } catch (...) {                                                                           \
      runner_thrown_ = ::runner::thrown_description();                                        \
    }                                                                                         \
    ::runner::check_impl::fail_throws(RUNNER_HERE, #expr, #type, runner_thrown_, message_fn); \
  } while (0)
#define RUNNER_ASSERT_THROWS(expr, type) RUNNER_DETAIL_THROWS(expr, type, nullptr)
#define RUNNER_ASSERT_THROWS_MSG(expr, type, message) \
  RUNNER_DETAIL_THROWS(expr, type, RUNNER_DETAIL_MESSAGE_FN(message))

// RUNNER_ASSERT_NOTHROW fails when `expr` throws anything but a failed check.
#define RUNNER_DETAIL_NOTHROW(expr, message_fn)                                         \
  do {                                                                                  \
    std::string runner_thrown_;                                                         \
    try {                                                                               \
      static_cast<void>(expr);                                                          \
      break;                                                                            \
    } catch (const ::runner::FailureSignal&) {                                          \
      throw;                                                                            \
    } catch (...) {                                                                     \
      runner_thrown_ = ::runner::thrown_description();                                  \
    }                                                                                   \
    ::runner::check_impl::fail_nothrow(RUNNER_HERE, #expr, runner_thrown_, message_fn); \
  } while (0)
#define RUNNER_ASSERT_NOTHROW(expr) RUNNER_DETAIL_NOTHROW(expr, nullptr)
#define RUNNER_ASSERT_NOTHROW_MSG(expr, message) \
  RUNNER_DETAIL_NOTHROW(expr, RUNNER_DETAIL_MESSAGE_FN(message))
