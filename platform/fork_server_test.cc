#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/test_scratch_dir.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kVariable = "FORK_SERVER_FIXTURE";

std::unique_ptr<ForkServer> start_fixture() {
  auto server = ForkServer::start({FORK_SERVER_PATH}, env_snapshot(), kVariable);
  EXPECT_TRUE(server.ok()) << server.error().render();
  return server ? std::move(server.value()) : nullptr;
}

ChannelRun channel_run(RunLimits limits = {}) {
  ChannelRun how;
  how.channel_variable = "FORKED_CHANNEL";
  how.limits = limits;
  return how;
}

EnvList asks(std::string_view says, std::string_view todo) {
  return {{"FORKED_SAYS", std::string(says)}, {"FORKED_DO", std::string(todo)}};
}

// The stamp a child printed: when its server started.
std::string stamp_of(const ProcessResult& result) {
  const std::string out = result.out.str();
  const std::size_t first = out.find(' ');
  return out.substr(first + 1, out.find(' ', first + 1) - first - 1);
}

TEST(ForkServer, WindowsHasNone) {
  if (!kIsWindows) GTEST_SKIP() << "POSIX forks";
  const auto server = ForkServer::start({FORK_SERVER_PATH}, env_snapshot(), kVariable);
  ASSERT_FALSE(server.ok());
  EXPECT_EQ(server.error().kind(), ErrorKind::Unsupported);
}

// A child gets the request's environment without the server's variable, one
// pipe for both outputs in the order written, its channel, and its ending;
// at the time limit it is asked to end, and killed when it will not.
TEST(ForkServer, ChildRunsAsRunWithChannelWould) {
  if (kIsWindows) GTEST_SKIP() << "Windows has no fork";
  const auto server = start_fixture();
  ASSERT_TRUE(server);
  struct Case {
    std::string_view todo;
    std::optional<milliseconds> limit;
    RunEnd end;
    std::optional<std::uint32_t> code;
    std::string_view signal;  // its name; empty for an exit
  };
  const Case cases[] = {
      {"exit:0", std::nullopt, RunEnd::kFinished, 0, ""},
      {"exit:3", std::nullopt, RunEnd::kFinished, 3, ""},
      {"abort", std::nullopt, RunEnd::kFinished, std::nullopt, "SIGABRT"},
      {"hang", milliseconds(300), RunEnd::kTimedOut, std::nullopt, "SIGTERM"},
      {"ignore-term", milliseconds(300), RunEnd::kTimedOut, std::nullopt, "SIGKILL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.todo));
    RunLimits limits;
    limits.time_limit = c.limit;
    limits.stop_grace = milliseconds(300);
    const auto ran = server->run(asks("hello", c.todo), channel_run(limits));
    ASSERT_TRUE(ran.ok()) << ran.error().render();
    const ProcessResult& result = ran.value();
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.status.code, c.code);
    EXPECT_EQ(result.status.code ? "" : signal_name(result.status.signal), c.signal);
    EXPECT_EQ(result.out.str(), "out:hello " + stamp_of(result) + " unset\nerr\n");
    EXPECT_EQ(result.channel.str(), "channel:hello");
  }
}

// What each of `threads` threads got from `runs` children of `server`, one
// after another, each told "T-I": its channel's reply and its server's stamp.
std::vector<std::vector<std::string>> run_from_threads(ForkServer& server, int threads, int runs) {
  std::vector<std::vector<std::string>> outs(static_cast<std::size_t>(threads));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (int i = 0; i < runs; ++i) {
        const std::string says = std::to_string(t) + "-" + std::to_string(i);
        const auto ran = server.run(asks(says, "exit:0"), channel_run());
        outs[t].push_back(ran ? ran.value().channel.str() + " " + stamp_of(ran.value()) : "failed");
      }
    });
  }
  for (auto& thread : running) thread.join();
  return outs;
}

// Every child is a fork of the one server (the same start), and children
// asked for from several threads at once each get their own request.
TEST(ForkServer, ChildrenOfSeveralThreadsAreForksOfOneServer) {
  if (kIsWindows) GTEST_SKIP() << "Windows has no fork";
  const auto server = start_fixture();
  ASSERT_TRUE(server);
  constexpr int kThreads = 6, kRuns = 10;
  const auto outs = run_from_threads(*server, kThreads, kRuns);
  const std::string stamp = outs[0][0].substr(outs[0][0].find(' ') + 1);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kRuns; ++i) {
      EXPECT_EQ(outs[t][i], "channel:" + std::to_string(t) + "-" + std::to_string(i) + " " + stamp);
    }
  }
}

// With room for several servers, children asked for together may come
// from servers started later, never from more than the room allows; each
// still gets its own request.
TEST(ForkServer, SeveralServersServeAtMostTheirNumber) {
  if (kIsWindows) GTEST_SKIP() << "Windows has no fork";
  constexpr std::size_t kCopies = 3;
  auto started = ForkServer::start({FORK_SERVER_PATH}, env_snapshot(), kVariable, kCopies);
  ASSERT_TRUE(started.ok()) << started.error().render();
  ForkServer& server = *started.value();
  constexpr int kThreads = 8, kRuns = 12;
  const auto outs = run_from_threads(server, kThreads, kRuns);
  std::set<std::string> stamps;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kRuns; ++i) {
      const std::string& out = outs[t][i];
      const std::string want = "channel:" + std::to_string(t) + "-" + std::to_string(i) + " ";
      ASSERT_TRUE(out.starts_with(want)) << out;
      stamps.insert(out.substr(want.size()));
    }
  }
  EXPECT_GE(stamps.size(), 1u);
  EXPECT_LE(stamps.size(), kCopies);
}

// A program that does not serve leaves the client a broken pipe, for it to
// start its children some other way: one that ends at once, and one that
// started a thread of its own before it would serve (a fork would lose it).
TEST(ForkServer, AServerThatDoesNotServeIsABrokenPipe) {
  if (kIsWindows) GTEST_SKIP() << "Windows has no fork";
  for (const char* setting : {"FORK_SERVER_QUIT", "FORK_SERVER_THREAD"}) {
    SCOPED_TRACE(setting);
    EnvList env = env_snapshot();
    env_list_set(env, setting, "1");
    auto server = ForkServer::start({FORK_SERVER_PATH}, env, kVariable);
    ASSERT_TRUE(server.ok()) << server.error().render();
    const auto ran = server.value()->run(asks("x", "exit:0"), channel_run());
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error().kind(), ErrorKind::BrokenPipe);
  }
}

// What the program opened as it started stays open in every child, as it
// would after a new start; the server's own descriptors do not leak into
// the children (each child's pipes end when it does, or the runs would
// wait for the output's end at the grace).
TEST(ForkServer, AChildKeepsWhatTheProgramOpenedAtItsStart) {
  if (kIsWindows) GTEST_SKIP() << "Windows has no fork";
  const TestScratchDir dir;
  EnvList env = env_snapshot();
  env_list_set(env, "FORK_SERVER_FILE", dir.at("opened.txt"));
  auto server = ForkServer::start({FORK_SERVER_PATH}, env, kVariable);
  ASSERT_TRUE(server.ok()) << server.error().render();
  for (const char* says : {"one", "two", "three"}) {
    const auto ran = server.value()->run(asks(says, "exit:0"), channel_run());
    ASSERT_TRUE(ran.ok()) << ran.error().render();
    EXPECT_EQ(ran.value().end, RunEnd::kFinished);
  }
  const auto written = read_file(dir.at("opened.txt"));
  ASSERT_TRUE(written.ok()) << written.error().render();
  EXPECT_EQ(written.value(), "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace platform
