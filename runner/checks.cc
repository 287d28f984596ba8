// The checks' failure path and the messages of the comparison and throws
// checks.
#include "runner/checks.h"

#include <exception>
#include <utility>

#include "platform/backtrace.h"
#include "runner/message.h"
#include "runner/test_context.h"

namespace runner {
namespace {

// Whether a failed check on the calling thread copies its message into the
// signal's payload: always, unless the test's context says its judging
// never reads it (so that a message showing a large output is not held
// twice).
bool payload_wanted() {
  const TestContext* context = current_test_context();
  return context == nullptr || context->payload_wanted;
}

}  // namespace

void skip_test(std::string reason) { throw SkipSignal{std::move(reason)}; }

void fail_at(const Location& where, const std::string& message) {
  write_failure_notice(where, message);
  throw FailureSignal{payload_wanted() ? message : std::string()};
}

void fail_at(const Location& where, const Message& message) {
  // The payload first: the notice may take the bytes that the message hands
  // on.
  std::string payload = payload_wanted() ? message.str() : std::string();
  write_failure_notice(where, message.pieces());
  throw FailureSignal{std::move(payload)};
}

std::string comparison_message(std::string_view op, std::string_view left_debug,
                               std::string_view right_debug, const std::string* message) {
  // With op "==", values "1" and "2" and no message, the lines are "assertion `left == right`
  // failed", "  left: 1" and " right: 2".
  std::string text = "assertion `left ";
  text += op;
  text += " right` failed";
  if (message) text += ": " + *message;
  text += "\n  left: ";
  text += left_debug;
  text += "\n right: ";
  text += right_debug;
  return text;
}

std::string throws_message(std::string_view expression, std::string_view expected_type,
                           std::string_view thrown, const std::string* message) {
  std::string text = "assertion `";
  text += expression;
  text += " throws ";
  text += expected_type;
  text += "` failed";
  if (message) text += ": " + *message;
  // Two spaces before "expected" and four before "thrown" put both colons in the same column.
  text += "\n  expected: ";
  text += expected_type;
  text += "\n    thrown: ";
  text += thrown;
  return text;
}

std::string nothrow_message(std::string_view expression, std::string_view thrown,
                            const std::string* message) {
  std::string text = "assertion `";
  text += expression;
  text += " does not throw` failed";
  if (message) text += ": " + *message;
  text += "\n  thrown: ";
  text += thrown;
  return text;
}

std::string thrown_description() {
  std::string text = platform::current_exception_type_name();
  try {
    // Rethrowing lets the handlers below sort the current exception by type. With no exception
    // being handled, this would call std::terminate. Anything not derived from std::exception
    // keeps just its type name.
    throw;
  } catch (const std::exception& e) {
    text += ": " + debug(e.what());
  } catch (...) {
  }
  return text;
}

}  // namespace runner
