// Both sides of a test in a process of its own: the parent's executor that
// starts the child and reads back what it printed and decided, and the
// child's entry that runs the one test.
#include "runner/isolation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/exit_hook.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/stdio.h"
#include "platform/thread.h"
#include "runner/abandoned_exit.h"
#include "runner/child_protocol.h"
#include "runner/child_temp_dirs.h"
#include "runner/debug_render.h"
#include "runner/failure_hook.h"
#include "runner/interruption.h"
#include "runner/notice.h"
#include "runner/test_context.h"

namespace runner {
namespace {

// Names the child's channel, with the runner's secret that the channel
// repeats (platform::InheritedChannel). Internal: a user never sets it.
constexpr std::string_view kChildChannel = "TEST_RUNNER_CHILD_CHANNEL";
// Names the request socket of the copy of this executable that forks the
// tests' processes (platform::ForkServer); internal too.
constexpr std::string_view kForkServer = "TEST_RUNNER_FORK_SERVER";

// Settings of the parent that would make a child write files of the run's,
// and the internal variables, which a parent started rightly never has.
constexpr std::string_view kParentOnly[] = {"XML_OUTPUT_FILE", "TEST_SHARD_STATUS_FILE",
                                            kChildChannel, kForkServer};

// The variables that name a child's temporary directory: TMPDIR on POSIX,
// TMP and TEMP on Windows, TEST_TMPDIR for test frameworks that read it.
constexpr std::string_view kTempVariables[] = {"TMPDIR", "TMP", "TEMP", "TEST_TMPDIR"};

// The descriptors the runner keeps beyond those open when process mode
// starts: the XML file and its rename, a removal's directories, terminfo.
constexpr std::uint64_t kOwnDescriptors = 6;

// When a start finds no descriptor free and no other test's process is
// running to free one, it tries again this often before it gives up.
constexpr int kLoneStartTries = 20;
constexpr std::chrono::milliseconds kLoneStartPause{50};

// Tells the starts that ran out of descriptors when another child has
// ended, freeing its own.
class StartGate {
 public:
  // Counts a start that is under way; answers how many had ended before.
  std::uint64_t begin() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
    return ended_;
  }
  // Counts the end of a start; `ran` when a child ran (and freed what it had).
  void end(bool ran) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      if (ran) ++ended_;
    }
    changed_.notify_all();
  }
  // Waits until a child has ended since `ended_before` (true), or until no
  // start is under way that could free a descriptor (false).
  bool wait_for_an_end(std::uint64_t ended_before) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ended_ != ended_before || running_ == 0; });
    return ended_ != ended_before;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t running_ = 0;
  std::uint64_t ended_ = 0;
};

struct ChildLaunch {
  std::string exe;
  platform::EnvList env;  // ours, without the parent's files
  std::optional<std::chrono::milliseconds> kill_after;
  std::string kill_after_text;
  // Where each test sits in the table the children share, by name; a name
  // the table holds twice is told apart by its function and place.
  std::unordered_multimap<std::string_view, std::size_t> index_of;
  std::span<const TestDescriptor> table;
  // Whether a test's notice has told how to get a backtrace: the later
  // children then leave it out, as the later notices of one process do.
  std::atomic<bool> hint_written{false};
  // Forks the children where the system can (POSIX); none: each child is a
  // new start of the executable, as on Windows, or once the server is gone.
  std::unique_ptr<platform::ForkServer> server;
  std::atomic<bool> server_gone{false};
  std::optional<ChildTempDirs> temp_dirs;
  StartGate gate;
};

std::size_t table_index(const ChildLaunch& launch, const TestDescriptor& desc) {
  const auto [first, last] = launch.index_of.equal_range(desc.name);
  for (auto it = first; it != last; ++it) {
    const TestDescriptor& t = launch.table[it->second];
    if (t.test_fn == desc.test_fn && t.bench_fn == desc.bench_fn &&
        t.start_line == desc.start_line && t.source_file == desc.source_file) {
      return it->second;
    }
  }
  return first != last ? first->second : launch.table.size();
}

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

// start_child, again each time the system had no descriptor left for it,
// once another test's process has ended and freed its own.
platform::Result<platform::ProcessResult> start_when_room(ChildLaunch& launch,
                                                          const platform::EnvList& extra,
                                                          const platform::ChannelRun& how) {
  for (int lone_tries = 0;;) {
    const std::uint64_t ended_before = launch.gate.begin();
    auto ran = start_child(launch, extra, how);
    launch.gate.end(ran.ok());
    if (ran || !platform::out_of_descriptors(ran.error())) return ran;
    if (!launch.gate.wait_for_an_end(ended_before)) {
      if (++lone_tries > kLoneStartTries) return ran;
      std::this_thread::sleep_for(kLoneStartPause);
    }
  }
}

CompletedTest failed_with(const TestJob& job, std::string message) {
  CompletedTest done;
  done.id = job.id;
  done.outcome = Outcome{Outcome::kFailedMsg, std::move(message)};
  return done;
}

// Fails a test that passed with `message`; one that failed already keeps
// its own reason, and the message follows its output.
void fail_with_note(CompletedTest& done, const std::string& message) {
  if (done.outcome.kind == Outcome::kOk) {
    done.outcome = Outcome{Outcome::kFailedMsg, message};
  } else {
    done.stdout_bytes = std::string(done.stdout_bytes.view()) + "\n" + message + "\n";
  }
}

// Runs the child and judges how it ended, with `temp_dir` as its TMPDIR.
CompletedTest run_child_in(const TestJob& job, ChildLaunch& launch, const std::string& temp_dir) {
  CompletedTest done;
  done.id = job.id;
  platform::EnvList extra;
  for (std::string_view name : kTempVariables) extra.emplace_back(std::string(name), temp_dir);
  ChildRequest request;
  request.index = table_index(launch, job.desc);
  request.name = std::string(job.desc.name);
  request.capture = job.capture;
  request.report_time = job.time.has_value();
  request.ensure_time = job.time && job.time->error_on_excess;
  request.measure = job.measure_benchmark;
  request.hinted = launch.hint_written.load();
  platform::ChannelRun how;
  how.channel_variable = kChildChannel;
  how.request = encode_child_request(request);
  how.inherit_output = !job.capture;
  how.limits.time_limit = launch.kill_after;
  how.limits.stop_grace = kChildStopGrace;
  const auto start = std::chrono::steady_clock::now();
  auto ran = start_when_room(launch, extra, how);
  if (!ran)
    return failed_with(job, "the test's process could not be started: " + ran.error().message());
  platform::ProcessResult& child = ran.value();
  std::size_t kept = 0;
  if (job.capture) {
    std::string output;
    child.out.move_into(output);
    kept = output.size();
    done.stdout_bytes = std::move(output);
  }
  const bool killed = child.end == platform::RunEnd::kTimedOut;
  const std::optional<ChildResult> result = decode_child_result(child.channel.view());
  if (result && result->hint_written) launch.hint_written.store(true);
  if (!killed && result && child.status.success()) {
    done.outcome = result->outcome;
    done.exec_time = result->exec_time;
    // Output the runner could not keep is not what the test printed: a
    // passing test whose output is gone would hide what it said.
    if (job.capture && child.out_loss.any()) {
      fail_with_note(done, "the test's output was not kept whole: " +
                               platform::describe_loss("output", kept, child.out_loss));
    }
    return done;
  }
  if (job.time) done.exec_time = std::chrono::steady_clock::now() - start;
  const std::optional<std::string_view> limit =
      killed ? std::optional<std::string_view>(launch.kill_after_text) : std::nullopt;
  done.outcome = Outcome{Outcome::kFailedMsg, child_ending_message(child.status, limit)};
  return done;
}

CompletedTest run_in_child(const TestJob& job, ChildLaunch& launch) {
  auto temp_dir = launch.temp_dirs->make();
  if (!temp_dir) {
    return failed_with(
        job, "the test's temporary directory could not be made: " + temp_dir.error().message());
  }
  CompletedTest done = run_child_in(job, launch, temp_dir.value());
  // However the process ended, nothing it left in its directory stays.
  if (auto removed = launch.temp_dirs->remove(temp_dir.value()); !removed) {
    fail_with_note(
        done, "the test's temporary directory could not be removed: " + removed.error().message());
  }
  return done;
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

// An internal variable that names no link of the runner's: it came from
// elsewhere, and the process runs nothing.
int foreign_variable(std::string_view name, const platform::Error& error) {
  return child_error(
      std::string(name) +
      " is the test runner's own, and this process was not started by it: " + error.message());
}

// The channel of a test's own process started anew, taken as the process
// starts, during static initialisation, so that the registry is told the
// one test the process runs before `main` gathers the table: the rest of
// the table would only cost every child's start. Unset in any other
// process; a fork of the server started as the server, and takes its
// channel once forked.
// Who ends a test's process: its interrupt thread, which puts right what
// the test left and then ends by the interrupt, or an exit (the test's
// result delivered, or the test's own exit()). They must not run at once:
// exit() destroys the objects the abandoned tests' clean-up uses while it
// runs. The first to claim the ending ends the process; the other waits on
// its thread until the process is gone.
enum class Ending { kOpen, kByInterrupt, kByExit };
std::atomic<Ending> g_ending{Ending::kOpen};

[[noreturn]] void wait_for_the_end() noexcept {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Claims the ending for `by`; waits for the end when the other one has it.
// Exits never wait for one another: two at once are the test's own doing.
void claim_ending(Ending by) noexcept {
  Ending open = Ending::kOpen;
  if (g_ending.compare_exchange_strong(open, by) || open == by) return;
  wait_for_the_end();
}

// An exit, on whichever thread. Registered when the test's process starts
// its test, so that it comes before the destructors of what was made
// before.
void on_child_exit(const platform::CrashCause& /*cause*/) noexcept {
  claim_ending(Ending::kByExit);
}

struct EarlyChannel {
  std::optional<platform::Result<platform::InheritedChannel>> taken;
};

// Takes the channel that the channel variable names, and removes the
// variable, so that what the test starts (a runner executable among them)
// never sees it.
platform::Result<platform::InheritedChannel> take_channel(const std::string& token) {
  (void)platform::unset_env(kChildChannel);
  return platform::InheritedChannel::take(token);
}

EarlyChannel& early_channel() {
  static EarlyChannel early;
  return early;
}

[[maybe_unused]] const bool g_registry_told = [] {
  if (const std::optional<std::string> token = platform::get_env(kChildChannel)) {
    auto& taken = early_channel().taken.emplace(take_channel(*token));
    if (taken) {
      if (auto request = decode_child_request(taken.value().request())) {
        detail::gather_only(std::move(request->name));
      }
    }
  }
  return true;
}();

// The test `request` names in `table`: by its index, or, in a table the
// registry gathered for this one test, by its name; null when neither.
const TestDescriptor* requested_test(std::span<const TestDescriptor> table,
                                     const ChildRequest& request) {
  if (request.index < table.size() && table[request.index].name == request.name) {
    return &table[request.index];
  }
  for (const TestDescriptor& test : table) {
    if (test.name == request.name) return &test;
  }
  return nullptr;
}

// Runs the test that `channel` asks for as this process's one test and
// hands its result to the parent on the channel; answers the exit status.
int run_one_test(std::span<const TestDescriptor> table, const Settings& settings,
                 platform::Result<platform::InheritedChannel> channel) {
  // Printed bytes go out as they are written, so that printf, the streams
  // and raw writes keep their order on the one pipe, and a crash loses none.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  platform::end_quietly_on_crash();
  if (!channel) return foreign_variable(kChildChannel, channel.error());
  const std::optional<ChildRequest> request = decode_child_request(channel.value().request());
  if (!request) {
    return child_error("the runner's request is not one: " + debug(channel.value().request()));
  }
  const TestDescriptor* desc = requested_test(table, *request);
  if (desc == nullptr) {
    return child_error("the table has no test " + debug(request->name) + " at index " +
                       std::to_string(request->index));
  }

  TestJob job;
  job.desc = *desc;
  job.desc.ignored = false;  // the parent runs ignored tests only when asked to
  job.capture = false;       // the pipe is the capture
  job.measure_benchmark = request->measure;
  if (request->ensure_time || request->report_time) {
    if (!settings.time) return child_error(settings.time.error().message());
    job.time = settings.time.value();
    job.time->error_on_excess = request->ensure_time;
  }
  if (request->capture) install_failure_hook();
  if (request->hinted) mark_backtrace_hint_written();
  // Asked to end (the kill limit, or the run stopping), the child ends the
  // processes its test started and lets the test's clean-up run, as an
  // interrupted run does, then ends by the same signal.
  // An exit that comes first (the test's own) ends the process as it
  // would have.
  (void)platform::install_exit_hook(on_child_exit);
  (void)platform::watch_interrupts([](int interrupt) {
    claim_ending(Ending::kByInterrupt);
    run_abandoned_exit_handlers();
    end_process_by(interrupt);
  });
  const ChildResult result = run_as_worker(job);
  const platform::Status written = channel.value().write(encode_child_result(result));
  // The result delivered, this thread ends the process, unless the
  // interrupt thread already does; objects that exit() destroys before the
  // hook runs (those made after it was set) are safe only this way.
  claim_ending(Ending::kByExit);
  if (!written) return child_error(written.error().message());
  return 0;
}

std::string worker_phrase(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " worker" : " workers");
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

platform::Result<ProcessMode> process_mode(const IsolationSettings& settings,
                                           std::span<const TestDescriptor> table,
                                           std::uint64_t workers) {
  auto exe = platform::current_exe_path();
  if (!exe) return exe.error();
  auto temp_dirs = ChildTempDirs::under(platform::system_temp_dir());
  if (!temp_dirs) return temp_dirs.error();
  auto launch = std::make_shared<ChildLaunch>();
  launch->exe = std::move(exe.value());
  launch->env = platform::env_snapshot();
  for (std::string_view name : kParentOnly) platform::env_list_remove(launch->env, name);
  launch->kill_after = settings.kill_after;
  launch->kill_after_text = settings.kill_after_text;
  launch->table = table;
  launch->index_of.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) launch->index_of.emplace(table[i].name, i);
  launch->temp_dirs.emplace(std::move(temp_dirs.value()));
  // Without a server (Windows, or one that cannot be started) every child
  // is a new start, which only costs more. Children started together are
  // forked by servers of their own, up to one per processor: a fork takes
  // its server long enough for one server to hold the workers back.
  const std::uint64_t processors = std::max(1u, platform::available_processors());
  const std::uint64_t copies = std::min(workers, processors);
  if (auto server = platform::ForkServer::start({launch->exe}, launch->env, kForkServer, copies)) {
    launch->server = std::move(server.value());
  }
  ProcessMode mode;
  mode.workers = workers;
  // At least one runs whatever the limit: its start then waits and retries.
  // Each server beyond the first costs its request link.
  const std::uint64_t links = launch->server ? copies - 1 : 0;
  if (const auto room =
          platform::channel_children_room(launch->server != nullptr, kOwnDescriptors + links);
      room && *room < workers) {
    mode.workers = *room > 0 ? *room : 1;
    (void)platform::write_stderr("warning: the limit on open descriptors lets process mode run " +
                                 worker_phrase(mode.workers) + ", not " + worker_phrase(workers) +
                                 "\n");
  }
  mode.execute = [launch](const TestJob& job) { return run_in_child(job, *launch); };
  mode.stop = [launch](std::chrono::milliseconds grace) {
    platform::stop_running_children(grace);
    launch->temp_dirs->close_all();
  };
  return mode;
}

bool is_test_child_process() {
  return platform::get_env(kChildChannel).has_value() || early_channel().taken.has_value();
}

std::optional<int> run_if_test_child(std::span<const TestDescriptor> table,
                                     const EnvLookup& /*env*/, const Settings& settings) {
  // The fork server: each of its children runs one test, from the state the
  // server has after its start, with its channel named in its environment
  // (set after the fork, so read there). The handlers with which each child
  // watches for interrupts are the server's, installed once.
  if (platform::get_env(kForkServer)) platform::prepare_interrupt_watch();
  const platform::Result<bool> served = platform::serve_forks(kForkServer, [table, &settings] {
    const std::optional<std::string> token = platform::get_env(kChildChannel);
    return token ? run_one_test(table, settings, take_channel(*token))
                 : child_error(std::string(kChildChannel) + " is not set");
  });
  if (!served) return foreign_variable(kForkServer, served.error());
  if (served.value()) return 0;
  if (auto& early = early_channel().taken) return run_one_test(table, settings, std::move(*early));
  return std::nullopt;
}

}  // namespace runner
