// Failure notices: what is written before a failed test is abandoned.
#include "runner/notice.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <span>
#include <vector>

#include "platform/backtrace.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "runner/capture.h"
#include "runner/test_context.h"

namespace runner {
namespace {

// Set once as the run starts, read by notices on any thread.
std::atomic<BacktraceSetting> g_backtrace_setting{BacktraceSetting::kOff};

BacktraceSetting backtrace_setting() { return g_backtrace_setting.load(std::memory_order_relaxed); }

std::atomic<bool> g_hint_written{false};

// To the test's capture buffer while it captures, else standard error.
void emit(std::span<const TextPiece> pieces) {
  if (write_to_capture(pieces)) return;
  for (const TextPiece& piece : pieces)
    std::fwrite(piece.text.data(), 1, piece.text.size(), stderr);
  std::fflush(stderr);
}

// A notice up to this size is composed whole and written at once; a longer
// one (a message showing a large output) goes out piece by piece, so that
// the output is not copied into a notice string first.
constexpr std::size_t kWholeNotice = 64 << 10;

// kRunnerFrames as the backtrace reader takes them.
const platform::BacktraceTrim& short_backtrace_trim() {
  static const platform::BacktraceTrim trim = [] {
    platform::BacktraceTrim made;
    for (const RunnerFrame& frame : kRunnerFrames) {
      (frame.role == FrameRole::kEntry ? made.entry : made.machinery).push_back(frame.name_prefix);
    }
    return made;
  }();
  return trim;
}

std::string backtrace_part() {
  const BacktraceSetting setting = backtrace_setting();
  if (setting == BacktraceSetting::kOff) {
    if (g_hint_written.exchange(true)) return "";
    return "note: run with `" + std::string(kBacktraceVariable) +
           "=1` environment variable to display a backtrace\n";
  }
  const bool full = setting == BacktraceSetting::kFull;
  std::string text = "stack backtrace:\n";
  for (const auto& frame : platform::stack_frames(full, short_backtrace_trim())) {
    text += frame + "\n";
  }
  if (!full) {
    text += "note: Some details are omitted, run with `" + std::string(kBacktraceVariable) +
            "=full` for a verbose backtrace.\n";
  }
  return text;
}

}  // namespace

void use_backtrace_setting(BacktraceSetting setting) {
  g_backtrace_setting.store(setting, std::memory_order_relaxed);
}

Location Location::from(const std::source_location& loc) {
  return Location{loc.file_name(), static_cast<unsigned>(loc.line()),
                  static_cast<unsigned>(loc.column())};
}

std::string notice_head(std::string_view thread, std::optional<std::uint64_t> id,
                        const Location& where) {
  std::string head;
  head.reserve(512);
  head += "\nthread '";
  head += thread;
  head += '\'';
  if (id) {
    head += " (";
    head += std::to_string(*id);
    head += ')';
  }
  head += " panicked at ";
  head += platform::to_native_separators(where.file);
  // Appended piece by piece: GCC 12 at -O3 misreads `":" + std::to_string(n)`
  // as an overlapping copy (-Wrestrict).
  head += ':';
  head += std::to_string(where.line);
  head += ':';
  head += std::to_string(where.column);
  head += ":\n";
  return head;
}

void write_failure_notice(const Location& where, std::string_view message) {
  const TextPiece piece{message};
  write_failure_notice(where, std::span<const TextPiece>(&piece, 1));
}

void write_failure_notice(const Location& where, std::span<const TextPiece> message) {
  std::string head =
      notice_head(platform::current_thread_name(), platform::current_thread_id(), where);
  std::string tail = "\n";
  tail += backtrace_part();

  std::size_t size = head.size() + tail.size();
  for (const TextPiece& piece : message) size += piece.text.size();
  // One write, so that nothing a helper thread of the same test prints comes
  // between the lines of the notice.
  if (size <= kWholeNotice) {
    std::string notice = std::move(head);
    for (const TextPiece& piece : message) notice += piece.text;
    notice += tail;
    const TextPiece whole{notice};
    emit(std::span<const TextPiece>(&whole, 1));
    return;
  }
  std::vector<TextPiece> pieces{{head}};
  pieces.insert(pieces.end(), message.begin(), message.end());
  pieces.push_back({tail});
  emit(pieces);
}

bool backtrace_hint_written() { return g_hint_written.load(); }

void mark_backtrace_hint_written() { g_hint_written.store(true); }

std::optional<Location> current_test_location() {
  const TestContext* context = current_test_context();
  return context ? context->location : std::nullopt;
}

std::string escaped_exception_message() {
  std::string text =
      "test ended by an exception of type `" + platform::current_exception_type_name() + "`";
  try {
    throw;
  } catch (const std::exception& e) {
    text += ": ";
    text += e.what();
  } catch (...) {
  }
  return text;
}

}  // namespace runner
