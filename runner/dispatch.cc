// The dispatcher: starts tests on named worker threads, receives their results
// over a channel, and makes every report call from the calling thread.
#include "runner/dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/interrupt.h"
#include "runner/channel.h"
#include "runner/execute.h"
#include "runner/test_context.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// What reaches the coordinator: a test's result, the interrupt's wake-up, or
// a lane's word that it could not start a test's thread.
struct Arrival {
  enum Kind {
    kResult,
    kInterrupt,
    kRunHere,      // the system had no thread to spare: the coordinator runs it
    kSpawnFailed,  // `error` says why
  };
  Kind kind = kResult;
  CompletedTest test;  // the result; with kRunHere and kSpawnFailed only its id
  std::string error;
};

using Spawn = std::function<platform::Result<platform::Thread>(std::string, std::function<void()>)>;
// Runs one test on the calling thread and hands its result to the function
// it is given, before what the test left for its thread's end runs.
using TestRun = std::function<void(const std::function<void(CompletedTest)>&)>;

// The tests handed to the lanes, in the order the coordinator started them.
struct LaneQueue {
  struct Job {
    std::size_t id = 0;
    std::string name;
    TestRun run;
  };
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;
  bool closed = false;
};

// Lanes start tests' threads only above this many workers.
constexpr std::uint64_t kLeastWorkersForLanes = 2;

// One lane: takes the next test handed over, starts its thread, waits for
// the thread to end and only then sends the result, so that the thread's
// own ends (its thread_local objects) are over before the result is
// reported. Making a thread costs the system far more than a trivial test:
// with more than two workers, one lane each makes them side by side instead
// of one after another on the coordinating thread, which still decides what
// starts when and makes every report call. At two, the lane's extra hand-off
// costs more than the side-by-side starts save, so the coordinator starts
// them itself.
void run_lane(LaneQueue& queue, Channel<Arrival>& channel, const Spawn& spawn) {
  for (;;) {
    LaneQueue::Job job;
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      queue.ready.wait(lock, [&] { return queue.closed || !queue.jobs.empty(); });
      if (queue.jobs.empty()) return;
      job = std::move(queue.jobs.front());
      queue.jobs.pop_front();
    }
    std::optional<CompletedTest> result;
    std::function<void()> body = [&result, &job] {
      job.run([&result](CompletedTest done) { result = std::move(done); });
    };
    // The lane only waits while the test runs: the test starts on its
    // processor, which need not wake another.
    auto spawned = spawn ? spawn(job.name, body)
                         : platform::spawn_thread(job.name, body, platform::kDefaultThreadStackSize,
                                                  platform::StartOn::kThisProcessor);
    if (!spawned) {
      Arrival word;
      word.kind = spawned.error().kind() == platform::ErrorKind::WouldBlock ? Arrival::kRunHere
                                                                            : Arrival::kSpawnFailed;
      word.test.id = job.id;
      word.error = spawned.error().plain();
      channel.send(std::move(word));
      continue;
    }
    spawned.value().join();
    if (result) channel.send(Arrival{Arrival::kResult, std::move(*result), {}});
  }
}

class Dispatcher {
 public:
  Dispatcher(const std::vector<TestDescriptor>& tests, const DispatchConfig& config,
             const std::shared_ptr<Board>& board, RunEvents& events, RunTally& tally)
      : tests_(tests), config_(config), board_(board), events_(events), tally_(tally) {}

  DispatchResult run() {
    board_->begin_run(tests_);
    std::vector<std::size_t> tests;
    std::vector<std::size_t> benchmarks;
    for (std::size_t id = 0; id < tests_.size(); ++id) {
      (config_.run_benchmarks && tests_[id].is_benchmark() ? benchmarks : tests).push_back(id);
    }
    if (config_.interruption) {
      config_.interruption->wake_with([channel = channel_] {
        channel->send(Arrival{Arrival::kInterrupt, {}, {}});
      });
    }
    std::vector<std::size_t> order = tests;
    order.insert(order.end(), benchmarks.begin(), benchmarks.end());
    board_->plan(std::move(order));
    started_at_.resize(tests_.size());
    const bool go_on =
        config_.workers > 1 ? run_concurrently(tests) : run_one_at_a_time(tests, false);
    if (go_on) run_one_at_a_time(benchmarks, true);
    if (config_.interruption) config_.interruption->wake_with({});
    close_lanes();
    return std::move(result_);
  }

 private:
  // With one worker: each test starts only after the previous one's result
  // was reported. Answers whether the run goes on.
  bool run_one_at_a_time(const std::vector<std::size_t>& ids, bool measure) {
    for (std::size_t id : ids) {
      if (interrupted()) return stop_by_interrupt();
      board_->start(id);
      started_at_[id] = Clock::now();
      if (!report(events_.test_started(tests_[id]))) return false;
      if (!start(id, measure)) return false;
      for (Next step = Next::kRerun; step == Next::kRerun;) {
        Arrival done = channel_->recv();
        if (done.kind == Arrival::kInterrupt) return stop_by_interrupt();
        step = finish(std::move(done.test), measure);
        if (step == Next::kStop) return false;
      }
    }
    return true;
  }

  // Up to the worker count at once; results are reported as they arrive, and
  // a test still running at its deadline gets one test_running_long.
  bool run_concurrently(const std::vector<std::size_t>& ids) {
    if (config_.workers > kLeastWorkersForLanes) {
      open_lanes(std::min<std::uint64_t>(config_.workers, ids.size()));
    }
    std::deque<std::pair<std::size_t, Clock::time_point>> deadlines;
    std::size_t next = 0;
    std::size_t in_flight = 0;
    while (next < ids.size() || in_flight > 0) {
      while (in_flight < config_.workers && next < ids.size()) {
        if (interrupted()) return stop_by_interrupt();
        const std::size_t id = ids[next++];
        const auto deadline = Clock::now() + config_.long_running_limit;
        board_->start(id);
        started_at_[id] = Clock::now();
        if (!report(events_.test_started(tests_[id])) || !start(id, false)) return abandon();
        deadlines.emplace_back(id, deadline);
        ++in_flight;
      }
      wake_lanes();
      std::optional<Arrival> done;
      while (!done) {
        if (deadlines.empty()) {
          done = channel_->recv();
          break;
        }
        done = channel_->recv_until(deadlines.front().second);
        if (done && done->kind == Arrival::kInterrupt) return stop_by_interrupt();
        const auto now = Clock::now();
        while (!deadlines.empty() && deadlines.front().second <= now) {
          const std::size_t id = deadlines.front().first;
          deadlines.pop_front();
          const bool just_finished = done && done->kind == Arrival::kResult && done->test.id == id;
          if (board_->state(id) != Board::State::kReported && !just_finished &&
              !report(events_.test_running_long(tests_[id]))) {
            return abandon();
          }
        }
      }
      switch (done->kind) {
        case Arrival::kInterrupt:
          return stop_by_interrupt();
        case Arrival::kRunHere:
          run_here(done->test.id);
          continue;
        case Arrival::kSpawnFailed:
          on_lane_[done->test.id] = false;  // it has no thread
          result_.fatal_message = "failed to spawn thread to run test: " + done->error;
          return abandon();
        case Arrival::kResult:
          break;
      }
      const Next step = finish(std::move(done->test), false);
      if (step == Next::kStop) return abandon();
      if (step == Next::kGoOn) --in_flight;
    }
    return true;
  }

  // Starts up to `count` lanes; with none (no thread to spare for one), the
  // coordinator starts the tests' threads itself.
  void open_lanes(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
      auto lane = platform::spawn_thread(
          std::nullopt, [queue = lanes_queue_, channel = channel_, spawn = config_.spawn] {
            run_lane(*queue, *channel, spawn);
          });
      if (!lane) break;
      lanes_.push_back(std::move(lane.value()));
    }
    on_lane_.assign(tests_.size(), false);
  }

  // Hands the tests just started to the lanes, all at once: every test of
  // a round of starts has had its test_started before any of them runs, so
  // that a crash in one finds the others in flight.
  void wake_lanes() {
    if (unwoken_jobs_ == 1) lanes_queue_->ready.notify_one();
    if (unwoken_jobs_ > 1) lanes_queue_->ready.notify_all();
    unwoken_jobs_ = 0;
  }

  // Lets the lanes end once they have nothing more to do; a test handed
  // over that no lane has taken yet never starts. A lane waiting for
  // an abandoned test's thread is given up with it.
  void close_lanes() {
    {
      const std::lock_guard<std::mutex> lock(lanes_queue_->mutex);
      lanes_queue_->jobs.clear();
      lanes_queue_->closed = true;
    }
    lanes_queue_->ready.notify_all();
    for (platform::Thread& lane : lanes_) {
      if (result_.abandoned_tests) {
        lane.detach();
      } else {
        lane.join();
      }
    }
  }

  // How test `id` runs on whatever thread calls it, its result handed on.
  TestRun test_run(std::size_t id, bool measure) {
    return [job = TestJob{id, tests_[id], config_.capture, config_.time, measure, board_},
            execute = config_.execute](const std::function<void(CompletedTest)>& deliver) {
      // The test's context for its whole time on this thread: the call,
      // and what it left for its thread's end.
      TestContext context;
      const TestContextScope scope(context);
      const auto began = Clock::now();
      CompletedTest done = execute ? execute(job) : execute_test(job);
      done.run_time = Clock::now() - began;
      // The interrupt came while the test ran and it failed: the kill of
      // its process or its product made that failure, not the test.
      if (done.outcome.is_failure()) {
        if (const auto taken = platform::interrupt_taken()) {
          done.outcome = Outcome{Outcome::kFailedMsg, interrupted_test_message(*taken)};
        }
      }
      // Queued before it goes, so that a crash of the process while the
      // result waits for the coordinator is not put down to this test; but
      // only once what the test left to run at its thread's end has run,
      // which is still the test.
      const bool runs_after_send = thread_exit_handlers_pending();
      if (!runs_after_send) job.board->queue(job.id);
      deliver(std::move(done));
      if (run_thread_exit_handlers()) job.board->fail_after_send(job.id);
      if (runs_after_send) job.board->queue(job.id);
    };
  }

  // Runs test `id` on this thread, its result sent as a worker's would be.
  void run_here(std::size_t id) {
    on_lane_[id] = false;
    test_run(id, false)([this](CompletedTest done) {
      channel_->send(Arrival{Arrival::kResult, std::move(done), {}});
    });
  }

  // Starts test `id`: ignored at once, on a thread of its own (started by a
  // lane when there are lanes), or on this thread when the system has no
  // thread to spare right now.
  bool start(std::size_t id, bool measure) {
    const TestDescriptor& desc = tests_[id];
    if (desc.ignored || (!config_.run_tests && !measure)) {
      CompletedTest ignored;
      ignored.id = id;
      ignored.outcome = Outcome{Outcome::kIgnored, {}};
      board_->queue(id);
      channel_->send(Arrival{Arrival::kResult, std::move(ignored), {}});
      return true;
    }
    TestRun run = test_run(id, measure);
    if (!lanes_.empty() && !measure) {
      on_lane_[id] = true;
      {
        const std::lock_guard<std::mutex> lock(lanes_queue_->mutex);
        lanes_queue_->jobs.push_back({id, std::string(desc.name), std::move(run)});
      }
      ++unwoken_jobs_;
      return true;
    }
    std::function<void()> body = [run = std::move(run), channel = channel_] {
      run([&channel](CompletedTest done) {
        channel->send(Arrival{Arrival::kResult, std::move(done), {}});
      });
    };
    // One test at a time: this thread only waits while it runs, so the test
    // starts on this thread's processor.
    const auto start_on = config_.workers == 1 || measure ? platform::StartOn::kThisProcessor
                                                          : platform::StartOn::kAnyProcessor;
    auto spawned = config_.spawn
                       ? config_.spawn(std::string(desc.name), body)
                       : platform::spawn_thread(std::string(desc.name), body,
                                                platform::kDefaultThreadStackSize, start_on);
    if (spawned) {
      board_->thread(id) = std::move(spawned.value());
      return true;
    }
    if (spawned.error().kind() == platform::ErrorKind::WouldBlock) {
      body();
      return true;
    }
    result_.fatal_message = "failed to spawn thread to run test: " + spawned.error().plain();
    return false;
  }

  // What became of a result: reported and the run goes on, reported and the
  // run stops (a report error, fail fast), or put aside with its test
  // running again.
  enum class Next { kGoOn, kStop, kRerun };

  // Waits for the test's thread, then runs a failed test again while it has
  // attempts left, or reports the result.
  Next finish(CompletedTest test, bool measure) {
    board_->thread(test.id).join();
    test.outcome =
        outcome_after_thread_exit(std::move(test.outcome), board_->failed_after_send(test.id));
    test.desc = &tests_[test.id];
    if (config_.retries > 0) {
      test.max_attempts = config_.retries == UINT64_MAX ? UINT64_MAX : config_.retries + 1;
      if (retries_left(test)) return rerun(std::move(test), measure) ? Next::kRerun : Next::kStop;
      test.failed_attempts = std::move(attempts_[test.id]);
    }
    board_->reported(test.id);
    if (!report(events_.test_finished(test, tally_))) return Next::kStop;
    const bool stop = config_.fail_fast && test.outcome.is_failure();
    if (stop) tally_.cut_short_by = "the run stopped at the first failure (fail fast)";
    if (test.outcome.kind == Outcome::kOk && !config_.keep_passing_output) test.stdout_bytes = {};
    tally_.add(std::move(test));
    return stop ? Next::kStop : Next::kGoOn;
  }

  // Whether the failed result `test` is put aside to run its test again: an
  // interrupt, taken or recorded, is the run's end, not the test's fault.
  bool retries_left(const CompletedTest& test) {
    if (attempts_.empty()) attempts_.resize(tests_.size());
    return test.outcome.is_failure() && attempts_[test.id].size() < config_.retries &&
           !interrupted() && !platform::interrupt_taken();
  }

  // Tells the events of the failed attempt, keeps it, and starts the test's
  // next attempt. Answers whether the run goes on.
  bool rerun(CompletedTest test, bool measure) {
    std::vector<FailedAttempt>& attempts = attempts_[test.id];
    test.failed_attempts = std::move(attempts);
    const bool reported = report(events_.test_retried(test));
    attempts = std::move(test.failed_attempts);
    if (!reported) return false;
    attempts.push_back(FailedAttempt{std::move(test.outcome), std::move(test.stdout_bytes),
                                     test.exec_time, test.run_time});
    board_->rerun(test.id);
    return start(test.id, measure);
  }

  bool report(platform::Status status) {
    if (!status && result_.io) result_.io = std::move(status);
    return result_.io.ok();
  }

  // The interrupt recorded, or else one the watcher has taken and not yet
  // handed on: it stops the running children first, and a test that stop
  // ended may be reported in between; the next test must not start then.
  std::optional<int> interrupt() const {
    if (!config_.interruption) return std::nullopt;
    const std::optional<int> recorded = config_.interruption->recorded();
    return recorded ? recorded : platform::interrupt_taken();
  }
  bool interrupted() const { return interrupt().has_value(); }

  // An interrupt ends the run like fail fast: nothing starts any more. The
  // tests in flight are reported first: those whose result had come, as
  // they are; then those still running, as failed by the interrupt.
  bool stop_by_interrupt() {
    result_.interrupted = true;
    if (result_.io) report_cut_short();
    return abandon();
  }

  void report_cut_short() {
    // A queued result is in the channel or about to be: its worker queues
    // it just before the send.
    while (has_queued_in_flight()) {
      Arrival done = channel_->recv();
      if (done.kind != Arrival::kResult) continue;
      (void)finish(std::move(done.test), false);
      if (!result_.io) return;
    }
    const int interrupt = this->interrupt().value_or(0);
    tally_.cut_short_by = interrupted_run_message(interrupt);
    const std::vector<std::size_t> running(board_->in_flight().begin(), board_->in_flight().end());
    for (std::size_t id : running) {
      CompletedTest cut;
      cut.id = id;
      cut.desc = &tests_[id];
      cut.outcome = Outcome{Outcome::kFailedMsg, interrupted_test_message(interrupt)};
      cut.run_time = Clock::now() - started_at_[id];
      give_up(id);
      board_->reported(id);
      if (!report(events_.test_finished(cut, tally_))) return;
      tally_.add(std::move(cut));
    }
  }

  bool has_queued_in_flight() const {
    for (std::size_t id : board_->in_flight()) {
      if (board_->state(id) == Board::State::kQueued) return true;
    }
    return false;
  }

  // Gives up the tests still in flight: their results are never reported and
  // their threads end with the process.
  bool abandon() {
    for (std::size_t id : board_->in_flight()) give_up(id);
    return false;
  }

  void give_up(std::size_t id) {
    platform::Thread& thread = board_->thread(id);
    if (thread.joinable()) {
      thread.detach();
      result_.abandoned_tests = true;
    }
    // Its lane waits for its thread, and is given up with it.
    if (id < on_lane_.size() && on_lane_[id]) result_.abandoned_tests = true;
  }

  const std::vector<TestDescriptor>& tests_;
  const DispatchConfig& config_;
  std::shared_ptr<Board> board_;
  RunEvents& events_;
  RunTally& tally_;
  // Shared with the workers and lanes, which may outlive the dispatcher.
  std::shared_ptr<Channel<Arrival>> channel_ = std::make_shared<Channel<Arrival>>();
  std::shared_ptr<LaneQueue> lanes_queue_ = std::make_shared<LaneQueue>();
  std::vector<platform::Thread> lanes_;
  std::vector<bool> on_lane_;     // by id: started by a lane, which waits for its thread
  std::size_t unwoken_jobs_ = 0;  // handed to the lanes since they were last woken
  DispatchResult result_;
  std::vector<Clock::time_point> started_at_;  // by id
  // The failed attempts put aside so far, by id; made at the first result
  // of a run that retries.
  std::vector<std::vector<FailedAttempt>> attempts_;
};

}  // namespace

DispatchResult dispatch_tests(const std::vector<TestDescriptor>& tests,
                              const DispatchConfig& config, const std::shared_ptr<Board>& board,
                              RunEvents& events, RunTally& tally) {
  return Dispatcher(tests, config, board, events, tally).run();
}

}  // namespace runner
