// Failure notices: what a failed check writes before the test is abandoned.
#include "runner/failure.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/backtrace.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "runner/capture.h"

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
void emit(std::string_view text) {
  if (write_to_capture(text)) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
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
      for (const auto& frame : platform::stack_frames(full)) text += frame + "\n";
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
  std::string notice;
  notice.reserve(512);
  notice += "\nthread '";
  notice += platform::current_thread_name();
  notice += "' (";
  notice += std::to_string(platform::current_thread_id());
  notice += ") panicked at ";
  notice += platform::to_native_separators(where.file);
  notice += ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ":\n";
  notice += message;
  notice += "\n";
  // One write, so that notices of tests failing at once never interleave.
  emit(notice);
  if (std::string part = backtrace_part(); !part.empty()) emit(part);
}

void fail_at(const Location& where, const std::string& message) {
  write_failure_notice(where, message);
  throw FailureSignal{message};
}

std::string equality_message(std::string_view left_debug, std::string_view right_debug,
                             const std::string* message) {
  std::string text = "assertion `left == right` failed";
  if (message) text += ": " + *message;
  text += "\n  left: ";
  text += left_debug;
  text += "\n right: ";
  text += right_debug;
  return text;
}

}  // namespace runner
