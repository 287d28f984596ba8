// The board of tests in flight: what a run knows, at every moment, about the
// tests it has started and not yet reported.
//
// One board belongs to one run. `run_tests_main` makes it and hands it to
// the dispatcher, which fills it in (runner/dispatch.h), to every test's
// worker through its job (runner/execute.h), and to the crash recorder,
// which reads it when the process crashes (runner/crash_recorder.h). Nothing
// finds it any other way.
//
// The board has one slot per test of the run, numbered by the test's place
// in the run's list (the `id` of its job and of its completed test): never
// an address. A slot holds
//   - the test's state: waiting, running, result queued (finished on its
//     worker, the result sent but not yet reported), reported;
//   - its capture buffer while the test runs, so that a crash can still
//     write what the test printed;
//   - what the coordinator keeps for the test: its worker thread, and whether
//     what the test left for its thread's end failed after its result went.
// The slots are made once, when the run's list is known, and never move, so
// that a fatal-signal handler can read them: the state and the buffer are
// atomics, read without a lock or an allocation.
//
// The coordinator also keeps the list of tests in flight (started, not yet
// reported) in the order they started: the order the crash endings list
// them in.
#pragma once

#include "platform/requires_cxx20.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/thread.h"
#include "runner/capture.h"
#include "runner/test.h"

namespace runner {

class Board {
 public:
  enum class State : std::uint8_t {
    kWaiting,   // not started
    kRunning,   // started; its code (or what it left for its thread's end) runs
    kQueued,    // finished on its worker; its result waits for the coordinator
    kReported,  // the coordinator has reported it
  };

  Board() = default;
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // --- The coordinator's side. ---

  // Makes one waiting slot for each of `tests`, which must outlive the board.
  // Called once, by the dispatcher, before any test starts.
  void begin_run(std::span<const TestDescriptor> tests);

  // The run's tests, as given to begin_run.
  std::span<const TestDescriptor> tests() const { return tests_; }
  std::size_t size() const { return tests_.size(); }

  // Test `id` is running; it joins the tests in flight. Called before the
  // test's test_started event, so that the crash ending rendered then counts
  // it.
  void start(std::size_t id);
  // Test `id`, whose failed attempt is put aside, runs again: it is running
  // once more and stays in flight, and what its last attempt left for its
  // thread's end is forgotten. Called before its next attempt's thread
  // starts.
  void rerun(std::size_t id) {
    slots_[id].failed_after_send.store(false);
    slots_[id].state.store(State::kRunning);
  }
  // Test `id` is reported; it leaves the tests in flight. Called before the
  // test's test_finished event, for the same reason.
  void reported(std::size_t id);
  // The order the dispatcher starts the tests in (their ids): set once,
  // before the first start. A test that never starts stays waiting.
  void plan(std::vector<std::size_t> order) { start_order_ = std::move(order); }
  std::span<const std::size_t> start_order() const { return start_order_; }
  // The tests started and not reported, in the order they started.
  std::span<const std::size_t> in_flight() const { return in_flight_; }

  // The test's worker thread, which the coordinator joins before it reports
  // the result, or gives up when it abandons the test. Not joinable when
  // the test ran without a thread of its own.
  platform::Thread& thread(std::size_t id) { return slots_[id].thread; }
  // Whether what the test left for its thread's end failed (set by the
  // worker; read by the coordinator once it has joined the thread).
  bool failed_after_send(std::size_t id) const { return slots_[id].failed_after_send.load(); }

  // --- The worker's side. ---

  // The test's result is about to be sent: a crash from now on is not its.
  void queue(std::size_t id) noexcept { slots_[id].state.store(State::kQueued); }
  void fail_after_send(std::size_t id) noexcept { slots_[id].failed_after_send.store(true); }
  // Lists the test's capture buffer while it runs, and takes it off again
  // before the bytes move out.
  void list_capture(std::size_t id, const CaptureBuffer* buffer) noexcept {
    slots_[id].capture.store(buffer);
  }
  void unlist_capture(std::size_t id) noexcept { slots_[id].capture.store(nullptr); }

  // --- The crash handler's side: async-signal-safe. ---

  State state(std::size_t id) const noexcept { return slots_[id].state.load(); }
  // Whether the test had finished on its worker: its result queued or
  // already reported.
  bool finished(std::size_t id) const noexcept {
    const State s = state(id);
    return s == State::kQueued || s == State::kReported;
  }
  // Writes what the test printed so far through `write`, when its buffer is
  // listed and no thread is in the middle of changing it.
  void write_capture(std::size_t id, void (*write)(std::string_view) noexcept) const noexcept;

 private:
  struct Slot {
    std::atomic<State> state{State::kWaiting};
    std::atomic<const CaptureBuffer*> capture{nullptr};
    std::atomic<bool> failed_after_send{false};
    platform::Thread thread;  // the coordinator's alone
  };

  std::span<const TestDescriptor> tests_;
  std::unique_ptr<Slot[]> slots_;
  std::vector<std::size_t> in_flight_;  // the coordinator's alone
  std::vector<std::size_t> start_order_;
};

}  // namespace runner
