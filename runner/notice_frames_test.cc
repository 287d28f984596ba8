// Short backtraces start at the failed check and end at the test: every path
// a failure takes leaves the runner's own frames out. Each probe fails one
// way and runs as a test does, through execute_test. Outside namespace runner
// on purpose, so that the only "runner::" frames are the runner's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/backtrace.h"
#include "platform/error.h"
#include "runner/execute.h"
#include "runner/failure.h"
#include "runner/failure_hook.h"
#include "runner/message.h"
#include "runner/test.h"

namespace frame_probe {

// Each probe fails through one check path; none may be inlined, so that
// each shows as a frame of its own.
[[gnu::noinline]] void assert_plain() {
  const bool ok = std::getenv("PATH") == nullptr && std::getenv("PATH") != nullptr;
  RUNNER_ASSERT(ok);
}
[[gnu::noinline]] void assert_msg() { RUNNER_ASSERT_MSG(std::getenv("PATH") == nullptr, "m"); }
[[gnu::noinline]] void fail() { RUNNER_FAIL("m"); }
[[gnu::noinline]] void assert_eq() { RUNNER_ASSERT_EQ(std::string("a"), std::string("b")); }
[[gnu::noinline]] void assert_eq_msg() { RUNNER_ASSERT_EQ_MSG(1, 2, "m"); }
[[gnu::noinline]] void assert_throws() { RUNNER_ASSERT_THROWS(static_cast<void>(0), int); }
[[gnu::noinline]] void assert_nothrow() { RUNNER_ASSERT_NOTHROW(throw 1); }
[[gnu::noinline]] void require_value() { static_cast<void>(runner::require(std::optional<int>())); }
[[gnu::noinline]] void require_msg() {
  static_cast<void>(runner::require_msg(std::optional<int>(), "m"));
}
[[gnu::noinline]] void require_ok_result() {
  static_cast<void>(runner::require_ok(
      platform::Result<int>(platform::Error::of_kind(platform::ErrorKind::Other))));
}
[[gnu::noinline]] void require_ok_msg_result() {
  static_cast<void>(runner::require_ok_msg(
      platform::Result<int>(platform::Error::of_kind(platform::ErrorKind::Other)), "m"));
}
[[gnu::noinline]] void require_ok_status() {
  runner::require_ok(platform::Status(platform::Error::of_kind(platform::ErrorKind::Other)));
}
[[gnu::noinline]] void require_ok_msg_status() {
  runner::require_ok_msg(platform::Status(platform::Error::of_kind(platform::ErrorKind::Other)),
                         "m");
}
[[gnu::noinline]] void fail_with_message() {
  runner::fail_at(RUNNER_HERE, runner::Message("m") + runner::shown("shown"));
}
[[gnu::noinline]] void terminate() { std::terminate(); }

}  // namespace frame_probe

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

struct CheckPath {
  const char* probe;  // the probe's name as its frame shows it
  runner::TestFn body;
};

// Through runner::detail, as a registered test's body is called.
#define PATH(name) \
  { "frame_probe::" #name, &runner::detail::run_void_body<&frame_probe::name> }
const CheckPath kCheckPaths[] = {
    PATH(assert_plain),
    PATH(assert_msg),
    PATH(fail),
    PATH(assert_eq),
    PATH(assert_eq_msg),
    PATH(assert_throws),
    PATH(assert_nothrow),
    PATH(require_value),
    PATH(require_msg),
    PATH(require_ok_result),
    PATH(require_ok_msg_result),
    PATH(require_ok_status),
    PATH(require_ok_msg_status),
    PATH(fail_with_message),
};
#undef PATH

// The function names of the frames in a notice's backtrace part.
std::vector<std::string> frame_names(const std::string& notice) {
  std::vector<std::string> names;
  std::size_t at = notice.find("stack backtrace:\n");
  if (at == std::string::npos) return names;
  at = notice.find('\n', at) + 1;
  while (at < notice.size() && notice.compare(at, 2, "  ") == 0) {
    const std::size_t end = notice.find('\n', at);
    std::string line = notice.substr(at, end - at);
    line = line.substr(line.find(": ") + 2);
    names.push_back(line.substr(0, line.find(" at ")));
    at = end + 1;
  }
  return names;
}

// Runs `body` as the runner runs a test, with its output captured.
runner::CompletedTest run_as_test(runner::TestFn body) {
  runner::TestJob job;
  job.desc.name = "probe";
  job.desc.test_fn = body;
  return runner::execute_test(job);
}

// The frames of the notice that `path` writes. Call only in a fresh process
// (a death test's child) that has chosen the backtrace setting.
std::vector<std::string> frames_of(const CheckPath& path) {
  return frame_names(std::string(run_as_test(path.body).stdout_bytes.view()));
}

// In the child: each path's short backtrace holds the probe's frame alone.
[[noreturn]] void check_short_backtraces() {
  runner::use_backtrace_setting(runner::BacktraceSetting::kShort);
  int wrong = 0;
  for (const CheckPath& path : kCheckPaths) {
    const std::vector<std::string> names = frames_of(path);
    if (names.size() == 1 && names[0].starts_with(path.probe)) continue;
    ++wrong;
    std::fprintf(stderr, "%s shows:\n", path.probe);
    for (const std::string& name : names) std::fprintf(stderr, "  %s\n", name.c_str());
  }
  std::exit(wrong == 0 ? 0 : 1);
}

// In the child: every row of kRunnerFrames but those of terminate names a
// frame of some path's full backtrace, so that no row outlives its function.
[[noreturn]] void check_every_row_is_seen() {
  runner::use_backtrace_setting(runner::BacktraceSetting::kFull);
  std::vector<std::string> all;
  for (const CheckPath& path : kCheckPaths) {
    for (std::string& name : frames_of(path)) all.push_back(std::move(name));
  }
  int unseen = 0;
  for (const runner::RunnerFrame& row : runner::kRunnerFrames) {
    if (row.role == runner::FrameRole::kTerminate) continue;
    bool seen = false;
    // At the start, or after a function template's return type.
    const std::string after_type = " " + std::string(row.name_prefix);
    for (const std::string& name : all) {
      seen = seen || name.starts_with(row.name_prefix) || name.find(after_type) != name.npos;
    }
    if (seen) continue;
    ++unseen;
    std::fprintf(stderr, "no frame starts with %.*s\n", static_cast<int>(row.name_prefix.size()),
                 row.name_prefix.data());
  }
  std::exit(unseen == 0 ? 0 : 1);
}

[[noreturn]] void terminate_with_short_backtrace() {
  runner::use_backtrace_setting(runner::BacktraceSetting::kShort);
  runner::install_failure_hook();
  run_as_test(&runner::detail::run_void_body<&frame_probe::terminate>);
  std::exit(0);
}

class NoticeFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::kStackFramesHaveNames) GTEST_SKIP() << "frames carry no function names here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(NoticeFramesTest, ShortBacktraceOfEveryCheckPathHoldsOnlyTheFailingCode) {
  EXPECT_EXIT(check_short_backtraces(), ::testing::ExitedWithCode(0), "");
}

TEST_F(NoticeFramesTest, EveryListedRunnerFrameStillExists) {
  EXPECT_EXIT(check_every_row_is_seen(), ::testing::ExitedWithCode(0), "");
}

TEST_F(NoticeFramesTest, ShortBacktraceOfATerminateHoldsOnlyTheFailingCode) {
  EXPECT_DEATH(terminate_with_short_backtrace(),
               "stack backtrace:\n  0: frame_probe::terminate[^\n]*\nnote: Some details");
}

}  // namespace
