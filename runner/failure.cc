// Failure notices: what a failed check writes before the test is abandoned.
#include "runner/failure.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <span>
#include <vector>

#include "platform/backtrace.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "runner/capture.h"
#include "runner/message.h"

namespace runner {
namespace {

constexpr const char* kBacktraceVariable = "TEST_RUNNER_BACKTRACE";

enum class BacktraceStyle { kOff, kShort, kFull };

// Read once, at the first failure of the process, and kept for the run.
BacktraceStyle backtrace_style() {
  static const BacktraceStyle style = [] {
    const auto value = platform::get_env(kBacktraceVariable);
    if (!value || *value == "0") return BacktraceStyle::kOff;
    if (*value == "full") return BacktraceStyle::kFull;
    return BacktraceStyle::kShort;
  }();
  return style;
}

std::atomic<bool> g_hint_written{false};

// To the test's capture buffer while it captures, else standard error.
void emit(std::span<const std::string_view> pieces) {
  if (write_to_capture(pieces)) return;
  for (std::string_view piece : pieces) std::fwrite(piece.data(), 1, piece.size(), stderr);
  std::fflush(stderr);
}

// A notice up to this size is composed whole and written at once; a longer
// one (a message showing a large output) goes out piece by piece, so that
// the output is not copied into a notice string first.
constexpr std::size_t kWholeNotice = 64 << 10;

thread_local std::optional<Location> t_test_location;
thread_local bool t_payload_wanted = true;

// Frames of the failure machinery above a failed check, and the runner's
// frames below the test (the test's entry points all live in runner::detail).
const platform::BacktraceTrim& short_backtrace_trim() {
  static const platform::BacktraceTrim trim{
      {"runner::(anonymous namespace)::backtrace_part", "runner::write_failure_notice",
       "runner::fail_at", "runner::require",
       "runner::check_impl::", "runner::(anonymous namespace)::on_terminate",
       "__cxxabiv1::", "std::terminate", "__gnu_cxx::__verbose_terminate_handler"},
      {"runner::detail::"}};
  return trim;
}

std::string backtrace_part() {
  switch (backtrace_style()) {
    case BacktraceStyle::kOff:
      if (!g_hint_written.exchange(true)) {
        return std::string("note: run with `") + kBacktraceVariable +
               "=1` environment variable to display a backtrace\n";
      }
      return "";
    case BacktraceStyle::kFull:
    case BacktraceStyle::kShort: {
      const bool full = backtrace_style() == BacktraceStyle::kFull;
      std::string text = "stack backtrace:\n";
      for (const auto& frame : platform::stack_frames(full, short_backtrace_trim())) text += frame + "\n";
      if (!full) {
        text += std::string("note: Some details are omitted, run with `") + kBacktraceVariable +
                "=full` for a verbose backtrace.\n";
      }
      return text;
    }
  }
  return "";
}

}  // namespace

Location Location::from(const std::source_location& loc) {
  return Location{loc.file_name(), static_cast<unsigned>(loc.line()),
                  static_cast<unsigned>(loc.column())};
}

void write_failure_notice(const Location& where, std::string_view message) {
  write_failure_notice(where, std::span<const std::string_view>(&message, 1));
}

void write_failure_notice(const Location& where, std::span<const std::string_view> message) {
  std::string head;
  head.reserve(512);
  head += "\nthread '";
  head += platform::current_thread_name();
  head += "' (";
  head += std::to_string(platform::current_thread_id());
  head += ") panicked at ";
  head += platform::to_native_separators(where.file);
  head += ':';
  head += std::to_string(where.line);
  head += ':';
  head += std::to_string(where.column);
  head += ":\n";
  std::string tail = "\n";
  tail += backtrace_part();

  std::size_t size = head.size() + tail.size();
  for (std::string_view piece : message) size += piece.size();
  // One write, so that nothing a helper thread of the same test prints comes
  // between the lines of the notice.
  if (size <= kWholeNotice) {
    std::string notice = std::move(head);
    for (std::string_view piece : message) notice += piece;
    notice += tail;
    const std::string_view whole = notice;
    emit(std::span<const std::string_view>(&whole, 1));
    return;
  }
  std::vector<std::string_view> pieces{head};
  pieces.insert(pieces.end(), message.begin(), message.end());
  pieces.push_back(tail);
  emit(pieces);
}

void set_current_test_location(std::optional<Location> where) { t_test_location = where; }

void set_failure_payload_wanted(bool wanted) { t_payload_wanted = wanted; }

std::optional<Location> current_test_location() { return t_test_location; }

std::string escaped_exception_message() {
  std::string text = "test ended by an exception of type `" + platform::current_exception_type_name() + "`";
  try {
    throw;
  } catch (const std::exception& e) {
    text += ": ";
    text += e.what();
  } catch (...) {
  }
  return text;
}

void fail_at(const Location& where, const std::string& message) {
  write_failure_notice(where, message);
  throw FailureSignal{t_payload_wanted ? message : std::string()};
}

void fail_at(const Location& where, const Message& message) {
  write_failure_notice(where, message.pieces());
  throw FailureSignal{t_payload_wanted ? message.str() : std::string()};
}

std::string comparison_message(std::string_view op, std::string_view left_debug,
                               std::string_view right_debug, const std::string* message) {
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
    throw;
  } catch (const std::exception& e) {
    text += ": " + debug(e.what());
  } catch (...) {
  }
  return text;
}

}  // namespace runner
