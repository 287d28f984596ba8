#include "platform/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "fixtures/fake_qor/modes.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/test_scratch_dir.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// The fake product's environment: ours, its mode, and a scratch directory
// as its home, where the modes that get that far leave their files.
EnvList fake_env(std::string_view mode, const TestScratchDir& home) {
  EnvList env = env_snapshot();
  env_list_set(env, "FAKE_QOR_MODE", mode);
  env_list_set(env, "ZIR_HOME", home.path());
  env_list_set(env, "FAKE_QOR_DUMP", home.at("dump.txt"));
  return env;
}

// Runs the fake product in `mode` with `input`.
Result<ProcessResult> run_fake(std::string_view mode, const RunLimits& limits = {},
                               std::string_view input = "{}") {
  const TestScratchDir home;
  return run_piped({FAKE_QOR_PATH, "hook-check"}, fake_env(mode, home), input, limits);
}

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> lines_after(std::string_view text, std::string_view prefix) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with(prefix)) out.emplace_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return out;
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

// How many live processes have `entry` ("NAME=VALUE") in their environment,
// by /proc (Linux): the fake product's children inherit its ZIR_HOME.
int processes_with(const std::string& entry) {
  int count = 0;
  std::error_code ec;
  for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream file(proc.path() / "environ", std::ios::binary);
    const std::string environ_text((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    if (("\0" + environ_text).find("\0" + entry + "\0") != std::string::npos) ++count;
  }
  return count;
}

// Waits until `count` processes have `entry`, within `limit`.
bool wait_for_processes(const std::string& entry, int count, milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (processes_with(entry) != count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

constexpr bool kLinuxHost = std::string_view(kTargetTriple).find("linux") != std::string_view::npos;

// A child whose own children leave its process group and its session (a
// daemon, a grandchild of a double fork), ignoring SIGTERM, leaves nothing
// alive once its run is over; and none of them is touched while a run that
// may still need them is in flight, though another run ends meanwhile.
TEST(Leftovers, NoneOutlivesTheLastRunInFlight) {
  if (!kLinuxHost) GTEST_SKIP() << "Windows: a job object holds every process a child starts";
  const TestScratchDir home;
  const std::string mark = "ZIR_HOME=" + home.path();
  RunLimits limits;
  limits.time_limit = milliseconds(20'000);
  std::atomic<bool> checked{false};
  std::thread first([&] {
    // Hangs once its two escapees run, until the check below is done.
    const auto result =
        run_piped({FAKE_QOR_PATH, "hook-check"}, fake_env("escape,hang", home), "{}", limits);
    EXPECT_TRUE(result.ok());
  });
  EXPECT_TRUE(wait_for_processes(mark, 3, milliseconds(10'000)));  // it and its two
  const auto second = run_fake("");
  ASSERT_TRUE(second.ok()) << second.error().plain();
  EXPECT_EQ(processes_with(mark), 3) << "a run's leftovers went while it was still in flight";
  kill_running_children();
  first.join();
  EXPECT_EQ(processes_with(mark), 0);
}

// A child that asks for a process of its own outside its tree is held all
// the same: on Windows its job object refuses the breakaway; on Linux the
// process, in a session of its own, goes when the run ends.
TEST(Leftovers, ABreakawayIsRefusedOrEndsWithTheRun) {
  const TestScratchDir home;
  const auto result = run_piped({FAKE_QOR_PATH, "hook-check"}, fake_env("breakaway", home), "{}");
  ASSERT_TRUE(result.ok()) << result.error().plain();
  const std::vector<std::string> said = lines_after(result->out.view(), "breakaway: ");
  ASSERT_EQ(said.size(), 1u) << result->out.view();
  if (kLinuxHost) {
    EXPECT_EQ(said[0], "started");
    EXPECT_EQ(processes_with("ZIR_HOME=" + home.path()), 0);
  } else {
    // ERROR_ACCESS_DENIED, whose text differs between Windows and Wine.
    EXPECT_TRUE(said[0].starts_with("refused: ") && said[0].ends_with(" (os error 5)")) << said[0];
  }
}

// Children that our own code starts in our own process group, as system()
// does, are no run's leftovers: the end of a run neither kills them nor
// reaps them before the caller that waits for them.
TEST(Leftovers, ChildrenOfOurOwnGroupAreLeftToTheirCallers) {
  if (!kLinuxHost) GTEST_SKIP() << "Windows: a job object holds every process a child starts";
  // The shell is the main thread's child, where the kernel puts orphans too.
  std::atomic<bool> done{false};
  std::thread runs([&done] {
    while (!done.load()) {
      const auto result = run_fake("");
      EXPECT_TRUE(result.ok()) << result.error().plain();
    }
  });
  const int status = std::system("sleep 0.5; exit 7");
  done.store(true);
  runs.join();
  EXPECT_EQ(status, 7 << 8);
}

// A child that never reads its input, given more than any pipe holds, still
// ends the run as usual with its own status: the unwritten input is dropped.
TEST(RunPiped, InputTheChildNeverReadsIsDropped) {
  struct Case {
    std::size_t input_size;
    std::string_view mode;
    std::uint32_t code;
  };
  constexpr Case kCases[] = {{1 << 20, "no-read,exit:5", 5}, {8 << 20, "no-read,exit:4", 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input_size);
    const auto result = run_fake(c.mode, {}, std::string(c.input_size, 'i'));
    ASSERT_TRUE(result.ok()) << result.error().plain();
    EXPECT_EQ(result->end, RunEnd::kFinished);
    EXPECT_EQ(result->status.code, std::optional<std::uint32_t>(c.code));
  }
}

// Sizes around the capture's growth steps (16 KiB doubling, large pages
// from 2 MiB, several remaps past that): every byte must come back in its
// place. Ill-formed UTF-8 comes back as it was written, and no output is
// no output.
TEST(RunPiped, OutputComesBackUnalteredAndInOrder) {
  for (const std::uint64_t size :
       {std::uint64_t{1}, std::uint64_t{16} << 10, (std::uint64_t{16} << 10) + 1,
        (std::uint64_t{3} << 20) + 5, (std::uint64_t{24} << 20) + 3}) {
    SCOPED_TRACE(size);
    const auto result = run_fake("never-emit,pattern-bytes:" + std::to_string(size));
    ASSERT_TRUE(result.ok()) << result.error().plain();
    const std::string_view out = result->out.view();
    ASSERT_EQ(out.size(), size);
    std::uint64_t first_wrong = size;
    for (std::uint64_t i = 0; i < size && first_wrong == size; ++i) {
      if (out[i] != fake_qor::pattern_byte(i)) first_wrong = i;
    }
    EXPECT_EQ(first_wrong, size);
  }
  const auto odd = run_fake("invalid-utf8,never-emit");
  ASSERT_TRUE(odd.ok()) << odd.error().plain();
  EXPECT_EQ(odd->out, "warn: \xC3\x28 bad \xF0\x9F\x98 tail\n");
  EXPECT_EQ(odd->err, "");
  const auto quiet = run_fake("never-emit");
  ASSERT_TRUE(quiet.ok()) << quiet.error().plain();
  EXPECT_TRUE(quiet->status.success());
  EXPECT_EQ(quiet->out, "");
}

// Both outputs full before the child reads a byte of its input: only a pump
// that serves all three pipes at once gets through.
TEST(RunPiped, BothStreamsFloodedBeforeInputIsRead) {
  const auto result = run_fake("flood,never-emit", {}, std::string(1 << 20, ' '));
  ASSERT_TRUE(result.ok()) << result.error().plain();
  EXPECT_TRUE(result->status.success());
  EXPECT_EQ(result->out.size(), (64u << 20) + 1);
  EXPECT_EQ(result->err.size(), 64u << 20);
}

// A child killed by a signal has no exit code; the signal says how it ended.
TEST(RunPiped, ASignalEndIsToldApartFromAnExit) {
  if (kIsWindows) GTEST_SKIP() << "no signals";
  const auto killed = run_fake("sigkill");
  ASSERT_TRUE(killed.ok()) << killed.error().plain();
  EXPECT_FALSE(killed->status.success());
  EXPECT_FALSE(killed->status.code.has_value());
  EXPECT_EQ(killed->status.signal, 9);
  EXPECT_EQ(signal_name(killed->status.signal), "SIGKILL");
}

// Whatever the child holds beyond 0, 1 and 2 must be something the test
// process already had open before the call (descriptors inherited from
// whoever started the tests), never one of the call's own pipes.
TEST(RunPiped, NoDescriptorOfOursLeaksIntoTheChild) {
  if (kIsWindows) GTEST_SKIP() << "the child lists its descriptors through /proc";
  namespace fs = std::filesystem;
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    before.insert(fs::read_symlink(entry.path(), ec).string());
  }
  const TestScratchDir home;
  const auto result =
      run_piped({FAKE_QOR_PATH, "hook-check"}, fake_env("dump,never-emit", home), "{}");
  ASSERT_TRUE(result.ok()) << result.error().plain();
  const auto dump = read_file(home.at("dump.txt"));
  ASSERT_TRUE(dump.ok()) << dump.error().render();
  const auto fds = lines_after(*dump, "fd=");
  ASSERT_GE(fds.size(), 3u);
  for (const auto& fd : fds) {
    const int number = std::stoi(fd);
    const std::string target = fd.substr(fd.find(' ') + 1);
    if (number <= 2 || target.ends_with("/fd")) continue;  // the child's own listing
    EXPECT_TRUE(before.count(target)) << "leaked: " << fd;
  }
}

// The unthreaded start that the hook benchmark times: the input arrives, the
// exit code comes back, the outputs go nowhere, and input that might not fit
// a pipe's buffer is refused before anything starts.
TEST(RunDiscardingOutput, FeedsInputAndReturnsTheStatus) {
  const TestScratchDir home;
  const EnvList env = fake_env("dump,exit:3,flood", home);
  const std::string payload(kUnthreadedInputLimit, 'p');
  const auto status = run_discarding_output({FAKE_QOR_PATH, "hook-check"}, env, payload);
  ASSERT_TRUE(status.ok()) << status.error().render();
  EXPECT_EQ(status->code, std::optional<std::uint32_t>(3));
  EXPECT_EQ(read_file(home.at("dump.txt.payload")).value(), payload);

  const auto refused = run_discarding_output({FAKE_QOR_PATH, "hook-check"}, env, payload + "p");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(refused.error().message(), "input does not fit a pipe's buffer");
}

}  // namespace
}  // namespace platform
