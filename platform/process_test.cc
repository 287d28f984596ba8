#include "platform/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/env.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// Runs the fake product in `mode`; its sentinel goes nowhere, as no mode
// used here gets that far.
Result<ProcessResult> run_fake(std::string_view mode, const RunLimits& limits) {
  EnvList env = env_snapshot();
  env_list_set(env, "FAKE_QOR_MODE", mode);
  return run_piped({FAKE_QOR_PATH, "hook-check"}, env, "{}", limits);
}

// How a run ends for a child that hangs with children of its own, leaves a
// process holding its output, lets go of it, or behaves. The limits are far
// from what the well-behaved cases need, even where starting a program takes
// a second (Wine), and far below what the stuck ones would take.
TEST(RunPiped, EndsByHowTheChildBehaves) {
  struct Case {
    std::string_view mode;
    milliseconds limit;
    RunEnd end;
    std::string_view out;  // what the child printed before its run ended
  };
  constexpr Case kCases[] = {
      {"hang-children", milliseconds(3'000), RunEnd::kTimedOut, "fake_qor: hanging\n"},
      {"leftover:60,no-read", milliseconds(60'000), RunEnd::kOutputHeld, ""},
      {"daemon,no-read", milliseconds(60'000), RunEnd::kFinished, ""},
      {"no-read,stdout-bytes:3000000", milliseconds(60'000), RunEnd::kFinished, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    RunLimits limits;
    limits.time_limit = c.limit;
    const auto result = run_fake(c.mode, limits);
    ASSERT_TRUE(result.ok()) << result.error().plain();
    EXPECT_EQ(result->end, c.end);
    if (c.end == RunEnd::kTimedOut) {
      EXPECT_FALSE(result->status.success());
      EXPECT_EQ(result->out, c.out);
      EXPECT_EQ(result->err, "fake_qor: still here\n");
    } else if (c.mode.find("stdout-bytes") != std::string_view::npos) {
      EXPECT_EQ(result->out.size(), 3'000'000u);
    } else {
      EXPECT_TRUE(result->status.success()) << result->err;
      EXPECT_EQ(result->out, c.out);
    }
  }
}

// Without a time limit a run lasts until the child ends; an interrupt ends
// the child and everything it started, so that both outputs reach their
// ends at once: had the children survived, they would hold the outputs
// open and the run would end as RunEnd::kOutputHeld.
TEST(RunPiped, KillRunningChildrenEndsTheWholeTree) {
  std::atomic<bool> done{false};
  std::thread interrupter([&done] {
    std::this_thread::sleep_for(milliseconds(1'500));  // time to start the children
    while (!done.load()) {
      kill_running_children();
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  const auto result = run_fake("hang-children", RunLimits{});
  done.store(true);
  interrupter.join();
  ASSERT_TRUE(result.ok()) << result.error().plain();
  EXPECT_EQ(result->end, RunEnd::kFinished);
  EXPECT_FALSE(result->status.success());
}

// A child that never reads its input, given more than any pipe holds, still
// ends the run as usual: the unwritten input is dropped.
TEST(RunPiped, InputTheChildNeverReadsIsDropped) {
  EnvList env = env_snapshot();
  env_list_set(env, "FAKE_QOR_MODE", "no-read,exit:4");
  const std::string input(8 << 20, 'i');
  const auto result = run_piped({FAKE_QOR_PATH, "hook-check"}, env, input);
  ASSERT_TRUE(result.ok()) << result.error().plain();
  EXPECT_EQ(result->end, RunEnd::kFinished);
  EXPECT_EQ(result->status.code, 4u);
}

}  // namespace
}  // namespace platform
