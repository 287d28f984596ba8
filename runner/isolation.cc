// Both sides of a test in a process of its own: the parent's executor that
// starts the child and reads back what it printed and decided, and the
// child's entry that runs the one test.
#include "runner/isolation.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/interrupt.h"
#include "platform/stdio.h"
#include "platform/thread.h"
#include "runner/abandoned_exit.h"
#include "runner/child_protocol.h"
#include "runner/failure_hook.h"
#include "runner/interruption.h"
#include "runner/notice.h"
#include "runner/test_context.h"

namespace runner {
namespace {

// The child's environment names its test, the channel for its result and
// how to run the test. Internal: a user never sets them.
constexpr std::string_view kChildTest = "TEST_RUNNER_CHILD_TEST";
constexpr std::string_view kChildChannel = "TEST_RUNNER_CHILD_CHANNEL";
constexpr std::string_view kChildFlags = "TEST_RUNNER_CHILD_FLAGS";
// Names the request socket of the copy of this executable that forks the
// tests' processes (platform::ForkServer).
constexpr std::string_view kForkServer = "TEST_RUNNER_FORK_SERVER";

// Settings of the parent that would make a child write files of the run's.
constexpr std::string_view kParentOnly[] = {"XML_OUTPUT_FILE", "TEST_SHARD_STATUS_FILE"};

// The name of the test this process was started to run, when it is a test's
// own process; none in any other process.
std::optional<std::string> child_test_name(const EnvLookup& env) {
  return env_text(env, kChildTest);
}

// A test's own process runs one test, and the registry is told which as the
// process starts, before `main` gathers the table: the rest of the table
// would only cost every child's start.
[[maybe_unused]] const bool g_registry_told = [] {
  if (std::optional<std::string> name = child_test_name(process_env())) {
    detail::gather_only(std::move(*name));
  }
  return true;
}();

// The words of kChildFlags, comma-separated.
std::string child_flags(const TestJob& job, bool hinted) {
  std::string flags;
  const auto add = [&flags](std::string_view word) {
    if (!flags.empty()) flags += ',';
    flags += word;
  };
  if (job.capture) add("capture");
  if (job.time) add(job.time->error_on_excess ? "ensure-time" : "report-time");
  if (job.measure_benchmark) add("measure");
  if (hinted) add("hinted");
  return flags;
}

bool has_flag(std::string_view flags, std::string_view word) {
  while (!flags.empty()) {
    const std::size_t comma = flags.find(',');
    if (flags.substr(0, comma) == word) return true;
    if (comma == std::string_view::npos) break;
    flags.remove_prefix(comma + 1);
  }
  return false;
}

struct ChildLaunch {
  std::string exe;
  platform::EnvList env;  // ours, without the parent's files
  std::optional<std::chrono::milliseconds> kill_after;
  std::string kill_after_text;
  // Whether a test's notice has told how to get a backtrace: the later
  // children then leave it out, as the later notices of one process do.
  std::atomic<bool> hint_written{false};
  // Forks the children where the system can (POSIX); none: each child is a
  // new start of the executable, as on Windows, or once the server is gone.
  std::unique_ptr<platform::ForkServer> server;
  std::atomic<bool> server_gone{false};
};

// Starts the test's process: a fork of the server where there is one, else
// a new start of the executable. A server that no longer answers is left
// for the rest of the run, which then starts each child anew.
platform::Result<platform::ProcessResult> start_child(ChildLaunch& launch,
                                                      const platform::EnvList& extra,
                                                      const platform::ChannelRun& how) {
  if (launch.server && !launch.server_gone.load()) {
    auto forked = launch.server->run(extra, how);
    if (forked || forked.error().kind() != platform::ErrorKind::BrokenPipe) return forked;
    launch.server_gone.store(true);
  }
  platform::EnvList env = launch.env;
  for (const auto& [name, value] : extra) platform::env_list_set(env, name, value);
  return platform::run_with_channel({launch.exe}, env, how);
}

CompletedTest run_in_child(const TestJob& job, ChildLaunch& launch) {
  CompletedTest done;
  done.id = job.id;
  const platform::EnvList extra = {
      {std::string(kChildTest), std::string(job.desc.name)},
      {std::string(kChildFlags), child_flags(job, launch.hint_written.load())}};
  platform::ChannelRun how;
  how.channel_variable = kChildChannel;
  how.inherit_output = !job.capture;
  how.limits.time_limit = launch.kill_after;
  how.limits.stop_grace = kChildStopGrace;
  const auto start = std::chrono::steady_clock::now();
  auto ran = start_child(launch, extra, how);
  if (!ran) {
    done.outcome = Outcome{Outcome::kFailedMsg,
                           "the test's process could not be started: " + ran.error().message()};
    return done;
  }
  platform::ProcessResult& child = ran.value();
  if (job.capture) {
    std::string output;
    child.out.move_into(output);
    done.stdout_bytes = std::move(output);
  }
  const bool killed = child.end == platform::RunEnd::kTimedOut;
  const std::optional<ChildResult> result = decode_child_result(child.channel.view());
  if (result && result->hint_written) launch.hint_written.store(true);
  if (!killed && result && child.status.success()) {
    done.outcome = result->outcome;
    done.exec_time = result->exec_time;
    return done;
  }
  if (job.time) done.exec_time = std::chrono::steady_clock::now() - start;
  const std::optional<std::string_view> limit =
      killed ? std::optional<std::string_view>(launch.kill_after_text) : std::nullopt;
  done.outcome = Outcome{Outcome::kFailedMsg, child_ending_message(child.status, limit)};
  return done;
}

const TestDescriptor* find_test(std::span<const TestDescriptor> table, std::string_view name) {
  for (const TestDescriptor& test : table) {
    if (test.name == name) return &test;
  }
  return nullptr;
}

// The child's run of its test, on its main thread named after the test as
// a worker would be, so that notices read the same (a thread more would
// cost every test its start). What at_thread_exit registered runs after the
// result is made, as after a worker's send.
ChildResult run_as_worker(const TestJob& job) {
  platform::set_current_thread_name(job.desc.name);
  TestContext context;
  const TestContextScope scope(context);
  CompletedTest done = execute_test(job);
  ChildResult result;
  result.outcome = std::move(done.outcome);
  result.exec_time = done.exec_time;
  result.outcome = outcome_after_thread_exit(std::move(result.outcome), run_thread_exit_handlers());
  result.hint_written = backtrace_hint_written();
  return result;
}

int child_error(const std::string& message) {
  (void)platform::write_stderr("error: " + message + "\n");
  return kFailureExitStatus;
}

// Runs test `name` as this process's one test and hands its result to the
// parent on the channel; answers the exit status.
int run_one_test(std::span<const TestDescriptor> table, const EnvLookup& env,
                 const Settings& settings, const std::string& name) {
  // Printed bytes go out as they are written, so that printf, the streams
  // and raw writes keep their order on the one pipe, and a crash loses none.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  platform::end_quietly_on_crash();
  auto channel = platform::InheritedChannel::take(env_text(env, kChildChannel).value_or(""));
  if (!channel) return child_error(channel.error().message());
  const TestDescriptor* desc = find_test(table, name);
  if (desc == nullptr) return child_error("no test is named `" + name + "`");
  const std::string flags = env_text(env, kChildFlags).value_or("");

  TestJob job;
  job.desc = *desc;
  job.desc.ignored = false;  // the parent runs ignored tests only when asked to
  job.capture = false;       // the pipe is the capture
  job.measure_benchmark = has_flag(flags, "measure");
  const bool ensure = has_flag(flags, "ensure-time");
  if (ensure || has_flag(flags, "report-time")) {
    if (!settings.time) return child_error(settings.time.error().message());
    job.time = settings.time.value();
    job.time->error_on_excess = ensure;
  }
  if (has_flag(flags, "capture")) install_failure_hook();
  if (has_flag(flags, "hinted")) mark_backtrace_hint_written();
  // Asked to end (the kill limit, or the run stopping), the child ends the
  // processes its test started and lets the test's clean-up run, as an
  // interrupted run does, then ends by the same signal.
  (void)platform::watch_interrupts([](int interrupt) {
    run_abandoned_exit_handlers();
    end_process_by(interrupt);
  });
  const ChildResult result = run_as_worker(job);
  if (auto s = channel.value().write(encode_child_result(result)); !s) {
    return child_error(s.error().message());
  }
  return 0;
}

}  // namespace

std::string child_ending_message(const platform::ExitStatus& status,
                                 std::optional<std::string_view> killed_after) {
  if (killed_after) {
    return "the test ran longer than TEST_RUNNER_KILL_AFTER (" + std::string(*killed_after) +
           "s) and was killed";
  }
  if (const std::string ending = platform::abnormal_ending(status); !ending.empty()) {
    return "the test's process ended " + ending;
  }
  return "the test's process exited with status " + std::to_string(status.code.value_or(0)) +
         " before it reported a result";
}

platform::Result<TestExecutor> child_process_executor(const IsolationSettings& settings) {
  auto exe = platform::current_exe_path();
  if (!exe) return exe.error();
  auto launch = std::make_shared<ChildLaunch>();
  launch->exe = std::move(exe.value());
  launch->env = platform::env_snapshot();
  for (std::string_view name : kParentOnly) platform::env_list_remove(launch->env, name);
  launch->kill_after = settings.kill_after;
  launch->kill_after_text = settings.kill_after_text;
  // Without a server (Windows, or one that cannot be started) every child
  // is a new start, which only costs more.
  if (auto server = platform::ForkServer::start({launch->exe}, launch->env, kForkServer)) {
    launch->server = std::move(server.value());
  }
  return TestExecutor([launch](const TestJob& job) { return run_in_child(job, *launch); });
}

std::optional<int> run_if_test_child(std::span<const TestDescriptor> table, const EnvLookup& env,
                                     const Settings& settings) {
  // The fork server: each of its children runs one test, from the state the
  // server has after its start, with the test named in its environment
  // (set after the fork, so read there).
  if (env_text(env, kForkServer)) {
    (void)platform::serve_forks(kForkServer, [table, &env, &settings] {
      const std::optional<std::string> name = child_test_name(env);
      return name ? run_one_test(table, env, settings, *name) : child_error("no test named");
    });
    return 0;
  }
  const std::optional<std::string> name = child_test_name(env);
  if (!name) return std::nullopt;
  return run_one_test(table, env, settings, *name);
}

}  // namespace runner
