// Checks that end the running test with a failure notice.
//
// A failed check composes its message, writes the notice
//
//   \nthread '<name>' (<id>) panicked at <file>:<line>:<col>:\n<message>\n
//
// (plus the backtrace part chosen by TEST_RUNNER_BACKTRACE) into the test's
// captured output, or to standard error when nothing captures, and then throws
// `FailureSignal`. The unwinding releases what the test created, in reverse
// order of creation, and the runner records the failure.
//
// Messages are built lazily: the message expression of a check is evaluated
// only when the check fails.
//
//   RUNNER_ASSERT(out.status.success());          // "assertion failed: out.status.success()"
//   RUNNER_ASSERT_MSG(ok, "exit non-zero: " + debug(status));
//   RUNNER_ASSERT_EQ_MSG(before, after, "sentinel must be unchanged");
//   RUNNER_FAIL("expected PreToolUse envelope; stdout=" + text);
//   auto text = runner::require(read_file(...));  // absent: fixed sentence
//   auto home = runner::require_ok(TempHome::create());
#pragma once

#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {
struct ExitStatus;
}

namespace runner {

// Thrown by a failed check after its notice has been written. Deliberately not
// derived from std::exception, so that `catch (const std::exception&)` in test
// code does not swallow a failure. `payload` is the message text.
struct FailureSignal {
  std::string payload;
};

// Where a check stands in the source.
struct Location {
  std::string_view file;  // as the build recorded it, '/' separated
  unsigned line = 0;
  unsigned column = 0;
  static Location from(const std::source_location& loc);
};

// Writes the notice for `message` at `where` and throws FailureSignal.
[[noreturn]] void fail_at(const Location& where, const std::string& message);

// Writes the notice without throwing: used by the runner for failures that it
// observes itself (an exception of another type escaping a test, or a failure
// on the coordinating thread just before the process ends).
void write_failure_notice(const Location& where, std::string_view message);
// The same for a message in pieces, written in order; a long notice is not
// composed whole first.
void write_failure_notice(const Location& where, std::span<const std::string_view> message);

// The source position of the test that runs on the calling thread, or none.
// The runner sets it on each test's thread and TestThread passes it on, so
// that notices the runner writes itself (an escaping exception, terminate)
// point at the test.
void set_current_test_location(std::optional<Location> where);
std::optional<Location> current_test_location();

// Whether a failed check on the calling thread copies its message into the
// signal's payload (the default). The runner turns it off for a test whose
// judging never reads the payload, so that a message showing a large output
// is not held twice.
void set_failure_payload_wanted(bool wanted);

// The notice message for an exception of a type other than FailureSignal that
// escaped a test: names the exception's type and, for a std::exception, its
// what() text. Call only inside a catch block.
std::string escaped_exception_message();

// Installs the failure-notice hook for failures after which the process
// cannot go on (std::terminate): the dying thread's captured output is written
// to standard output first, then the notice to standard error, with both
// streams held so that nothing comes between; then the process aborts.
// Called by the runner before a run with capture on. Idempotent.
void install_failure_hook();

// Debug renderings used inside messages.
std::string debug(std::string_view text);                       // "a\"b\n"
std::string debug(const std::optional<std::string>& text);      // None / Some("...")
inline std::string debug(const std::string& text) { return debug(std::string_view(text)); }
inline std::string debug(const char* text) { return debug(std::string_view(text)); }
// ExitStatus(ExitStatus(N)); a child ended by a signal shows
// ExitStatus(ExitStatus(signal: 9 (SIGKILL))).
std::string debug(const platform::ExitStatus& status);
// The quoted form used by expected-failure judging (same escapes).
inline std::string quoted(std::string_view text) { return debug(text); }

// Equality failure messages.
std::string equality_message(std::string_view left_debug, std::string_view right_debug,
                             const std::string* message);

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
T require_ok(platform::Result<T> result, std::source_location loc = std::source_location::current()) {
  if (!result) {
    fail_at(Location::from(loc), "called `Result::unwrap()` on an `Err` value: " + result.error().render());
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
    fail_at(Location::from(loc), "called `Result::unwrap()` on an `Err` value: " + status.error().render());
  }
}
inline void require_ok_msg(const platform::Status& status, const std::string& message,
                           std::source_location loc = std::source_location::current()) {
  if (!status) fail_at(Location::from(loc), message + ": " + status.error().render());
}

}  // namespace runner

#define RUNNER_HERE ::runner::Location::from(std::source_location::current())

#define RUNNER_ASSERT(cond) \
  do {                      \
    if (!(cond)) ::runner::fail_at(RUNNER_HERE, "assertion failed: " #cond); \
  } while (0)

#define RUNNER_ASSERT_MSG(cond, message)                      \
  do {                                                        \
    if (!(cond)) ::runner::fail_at(RUNNER_HERE, (message));   \
  } while (0)

#define RUNNER_FAIL(message) ::runner::fail_at(RUNNER_HERE, (message))

// Both values must have a `debug(value)` overload found by lookup.
#define RUNNER_ASSERT_EQ(left, right)                                                  \
  do {                                                                                 \
    const auto& runner_left_ = (left);                                                 \
    const auto& runner_right_ = (right);                                               \
    if (!(runner_left_ == runner_right_)) {                                            \
      using ::runner::debug;                                                           \
      ::runner::fail_at(RUNNER_HERE, ::runner::equality_message(                       \
                                         debug(runner_left_), debug(runner_right_), nullptr)); \
    }                                                                                  \
  } while (0)

#define RUNNER_ASSERT_EQ_MSG(left, right, message)                                       \
  do {                                                                                   \
    const auto& runner_left_ = (left);                                                   \
    const auto& runner_right_ = (right);                                                 \
    if (!(runner_left_ == runner_right_)) {                                              \
      using ::runner::debug;                                                             \
      const std::string runner_message_ = (message);                                     \
      ::runner::fail_at(RUNNER_HERE, ::runner::equality_message(debug(runner_left_),     \
                                                                debug(runner_right_),    \
                                                                &runner_message_));      \
    }                                                                                    \
  } while (0)
