// The dispatcher: starts tests on named worker threads, receives their results
// over a channel, and makes every report call from the calling thread.
#include "runner/dispatch.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "runner/channel.h"
#include "runner/execute.h"
#include "runner/queued_results.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// The id of the message that wakes the coordinator for an interrupt; no
// selection is that long.
constexpr std::size_t kInterruptId = static_cast<std::size_t>(-1);

// A started test whose result the coordinator has not handled yet.
struct InFlight {
  platform::Thread thread;  // not joinable when the test ran without one
  std::shared_ptr<std::atomic<bool>> failed_after_send;
};

class Dispatcher {
 public:
  Dispatcher(const std::vector<TestDescriptor>& tests, const DispatchConfig& config,
             RunEvents& events, RunTally& tally)
      : tests_(tests), config_(config), events_(events), tally_(tally) {}

  DispatchResult run() {
    std::vector<std::size_t> tests;
    std::vector<std::size_t> benchmarks;
    for (std::size_t id = 0; id < tests_.size(); ++id) {
      (config_.run_benchmarks && tests_[id].is_benchmark() ? benchmarks : tests).push_back(id);
    }
    if (config_.interruption) {
      config_.interruption->wake_with([channel = channel_] {
        CompletedTest wake_up;
        wake_up.id = kInterruptId;
        channel->send(std::move(wake_up));
      });
    }
    const bool go_on =
        config_.workers > 1 ? run_concurrently(tests) : run_one_at_a_time(tests, false);
    if (go_on) run_one_at_a_time(benchmarks, true);
    if (config_.interruption) config_.interruption->wake_with({});
    return std::move(result_);
  }

 private:
  // With one worker: each test starts only after the previous one's result
  // was reported. Answers whether the run goes on.
  bool run_one_at_a_time(const std::vector<std::size_t>& ids, bool measure) {
    for (std::size_t id : ids) {
      if (interrupted()) return stop_by_interrupt();
      if (!report(events_.test_started(tests_[id]))) return false;
      if (!start(id, measure)) return false;
      CompletedTest done = channel_->recv();
      if (done.id == kInterruptId) return stop_by_interrupt();
      if (!finish(std::move(done))) return false;
    }
    return true;
  }

  // Up to the worker count at once; results are reported as they arrive, and
  // a test still running at its deadline gets one test_running_long.
  bool run_concurrently(const std::vector<std::size_t>& ids) {
    std::deque<std::pair<std::size_t, Clock::time_point>> deadlines;
    std::size_t next = 0;
    std::size_t in_flight = 0;
    while (next < ids.size() || in_flight > 0) {
      while (in_flight < config_.workers && next < ids.size()) {
        if (interrupted()) return stop_by_interrupt();
        const std::size_t id = ids[next++];
        const auto deadline = Clock::now() + config_.long_running_limit;
        if (!report(events_.test_started(tests_[id])) || !start(id, false)) return abandon();
        deadlines.emplace_back(id, deadline);
        ++in_flight;
      }
      std::optional<CompletedTest> done;
      while (!done) {
        if (deadlines.empty()) {
          done = channel_->recv();
          break;
        }
        done = channel_->recv_until(deadlines.front().second);
        if (done && done->id == kInterruptId) return stop_by_interrupt();
        const auto now = Clock::now();
        while (!deadlines.empty() && deadlines.front().second <= now) {
          const std::size_t id = deadlines.front().first;
          deadlines.pop_front();
          const bool just_finished = done && done->id == id;
          if (running_.count(id) && !just_finished &&
              !report(events_.test_running_long(tests_[id]))) {
            return abandon();
          }
        }
      }
      if (done->id == kInterruptId) return stop_by_interrupt();
      --in_flight;
      if (!finish(std::move(*done))) return abandon();
    }
    return true;
  }

  // Starts test `id`: ignored at once, on a thread of its own, or on this
  // thread when the system has no thread to spare right now.
  bool start(std::size_t id, bool measure) {
    const TestDescriptor& desc = tests_[id];
    if (desc.ignored || (!config_.run_tests && !measure)) {
      running_[id] = InFlight{};
      CompletedTest ignored;
      ignored.id = id;
      ignored.outcome = Outcome{Outcome::kIgnored, {}};
      mark_result_queued(desc.name.data());
      channel_->send(std::move(ignored));
      return true;
    }
    // A mark an abandoned run left behind would say the test had finished.
    unmark_result_queued(desc.name.data());
    auto failed_after_send = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> body = [job = TestJob{id, desc, config_.capture, config_.time, measure},
                                  execute = config_.execute, channel = channel_,
                                  failed_after_send] {
      CompletedTest done = execute ? execute(job) : execute_test(job);
      // Marked before the send, so that a crash of the process while the
      // result waits for the coordinator is not put down to this test; but
      // only once what the test left to run at its thread's end has run,
      // which is still the test.
      const void* test = job.desc.name.data();
      const bool runs_after_send = thread_exit_handlers_pending();
      if (!runs_after_send) mark_result_queued(test);
      channel->send(std::move(done));
      if (run_thread_exit_handlers()) failed_after_send->store(true);
      if (runs_after_send) mark_result_queued(test);
    };
    auto spawned = config_.spawn ? config_.spawn(std::string(desc.name), body)
                                 : platform::spawn_thread(std::string(desc.name), body);
    if (spawned) {
      running_[id] = InFlight{std::move(spawned.value()), failed_after_send};
      return true;
    }
    if (spawned.error().kind() == platform::ErrorKind::WouldBlock) {
      running_[id] = InFlight{{}, failed_after_send};
      body();
      return true;
    }
    result_.fatal_message = "failed to spawn thread to run test: " + spawned.error().plain();
    return false;
  }

  // Waits for the test's thread, then reports the result. Answers whether the
  // run goes on (no report error, no stop by fail fast).
  bool finish(CompletedTest test) {
    auto it = running_.find(test.id);
    InFlight entry = std::move(it->second);
    running_.erase(it);
    entry.thread.join();
    if (entry.failed_after_send && entry.failed_after_send->load() &&
        test.outcome.kind == Outcome::kOk) {
      test.outcome = Outcome{Outcome::kFailedMsg, "panicked after reporting success"};
    }
    test.desc = &tests_[test.id];
    if (!report(events_.test_finished(test, tally_))) return false;
    unmark_result_queued(test.desc->name.data());
    const bool stop = config_.fail_fast && test.outcome.is_failure();
    tally_.add(std::move(test));
    return !stop;
  }

  bool report(platform::Status status) {
    if (!status && result_.io) result_.io = std::move(status);
    return result_.io.ok();
  }

  bool interrupted() const {
    return config_.interruption && config_.interruption->recorded().has_value();
  }

  // An interrupt ends the run like fail fast: nothing starts any more.
  bool stop_by_interrupt() {
    result_.interrupted = true;
    return abandon();
  }

  // Gives up the tests still in flight: their results are never reported and
  // their threads end with the process.
  bool abandon() {
    for (auto& [id, entry] : running_) {
      if (entry.thread.joinable()) {
        entry.thread.detach();
        result_.abandoned_tests = true;
      }
    }
    running_.clear();
    return false;
  }

  const std::vector<TestDescriptor>& tests_;
  const DispatchConfig& config_;
  RunEvents& events_;
  RunTally& tally_;
  std::shared_ptr<Channel<CompletedTest>> channel_ = std::make_shared<Channel<CompletedTest>>();
  std::map<std::size_t, InFlight> running_;
  DispatchResult result_;
};

}  // namespace

DispatchResult dispatch_tests(const std::vector<TestDescriptor>& tests,
                              const DispatchConfig& config, RunEvents& events, RunTally& tally) {
  return Dispatcher(tests, config, events, tally).run();
}

}  // namespace runner
