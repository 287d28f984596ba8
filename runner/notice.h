// Failure notices: the text written when a test fails, before it is abandoned.
//
//   \nthread '<name>' (<id>) panicked at <file>:<line>:<col>:\n<message>\n
//
// then the backtrace part that TEST_RUNNER_BACKTRACE chooses: unset or "0"
// adds, to the first notice of the process only, a line telling how to get a
// backtrace; "full" adds every stack frame; any other value the frames of the
// code that failed, without the runner's own (kRunnerFrames below). A notice
// goes into the test's captured output while the test captures, else to
// standard error. The checks (runner/checks.h) write one when they fail; the
// runner writes one itself for an escaping exception or a terminate.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "runner/backtrace_setting.h"
#include "runner/capture.h"

namespace runner {

// Where a check stands in the source.
struct Location {
  std::string_view file;  // as the build recorded it, '/' separated
  unsigned line = 0;
  unsigned column = 0;
  static Location from(const std::source_location& loc);
};

// The first lines of every notice: "\nthread '{thread}' ({id}) panicked at
// {file}:{line}:{col}:\n", the id left out (with its parentheses) when none
// is given, and the file with the platform's separators. Used by the
// notices written here and by the crash notices rendered ahead of a crash
// (runner/crash_recorder.cc), which know the test but not its thread's id.
std::string notice_head(std::string_view thread, std::optional<std::uint64_t> id,
                        const Location& where);

// Writes the notice without throwing: used by the checks, and by the runner
// for failures that it observes itself (an exception of another type
// escaping a test, or a failure on the coordinating thread just before the
// process ends).
void write_failure_notice(const Location& where, std::string_view message);
// The same for a message in pieces, written in order; a long notice is not
// composed whole first, and goes into the capture buffer taking the pieces'
// handed bytes (see TextPiece).
void write_failure_notice(const Location& where, std::span<const TextPiece> message);

// The source position of the test that runs on the calling thread, or none:
// the location of the thread's test context (runner/test_context.h), which
// TestThread passes on, so that notices the runner writes itself (an
// escaping exception, terminate) point at the test.
std::optional<Location> current_test_location();

// The notice message for an exception of a type other than FailureSignal that
// escaped a test: names the exception's type and, for a std::exception, its
// what() text. Call only inside a catch block.
std::string escaped_exception_message();

// Whether a notice of this process has told how to get a backtrace (only
// the first one does), and the way to say that one did: a test's own process
// learns it from the runner that started it, so that the hint shows once per
// run in process mode too.
bool backtrace_hint_written();
void mark_backtrace_hint_written();

// The backtrace part of this process's notices, from TEST_RUNNER_BACKTRACE
// as the run read it at its start (runner/settings.h); kOff until then.
// Called by the runner's entry before any test starts.
void use_backtrace_setting(BacktraceSetting setting);

// What a frame of the runner's own does in a backtrace.
enum class FrameRole {
  kNotice,     // writes a notice: above the failed code on every path
  kCheck,      // a failed check on its way to the notice
  kTerminate,  // std::terminate on its way to the notice
  kEntry,      // runs a test: this frame and every frame below it go
};

// A frame that short backtraces leave out, by the start of its demangled
// function name (a function template's return type not counted).
struct RunnerFrame {
  std::string_view name_prefix;
  FrameRole role;
};

// Every frame a short backtrace leaves out, in one place: renaming one of
// these functions, or adding a helper to the failure path, means changing this
// table (notice_frames_test.cc fails until it is). Above the failed code go
// the frames up to the outermost that matches a non-entry row; below it, the
// first frame that matches an entry row and all under it.
inline constexpr RunnerFrame kRunnerFrames[] = {
    {"runner::(anonymous namespace)::backtrace_part", FrameRole::kNotice},
    {"runner::write_failure_notice", FrameRole::kNotice},
    {"runner::fail_at", FrameRole::kCheck},
    {"runner::require", FrameRole::kCheck},  // require, require_msg, require_ok...
    {"runner::check_impl::", FrameRole::kCheck},
    {"runner::(anonymous namespace)::on_terminate", FrameRole::kTerminate},
    {"__cxxabiv1::", FrameRole::kTerminate},
    {"std::terminate", FrameRole::kTerminate},
    {"__gnu_cxx::__verbose_terminate_handler", FrameRole::kTerminate},
    {"runner::detail::", FrameRole::kEntry},
};

}  // namespace runner
