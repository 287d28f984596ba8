#include "tests/primer_first_run/env_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/process.h"
#include "runner/failure.h"
#include "runner/test.h"

namespace primer {

EnvLock ENV_LOCK;

namespace {

std::atomic<bool> stopping{false};

// Registered during static initialisation, like the lock itself.
struct StopAtAbandonedExit {
  StopAtAbandonedExit() {
    runner::on_abandoned_exit([]() noexcept { ENV_LOCK.stop_scenarios_and_hold(); });
  }
} stop_at_abandoned_exit;

}  // namespace

bool scenarios_stopping() { return stopping.load(); }

std::unique_lock<std::mutex> EnvLock::lock() {
  std::unique_lock<std::mutex> held(*mutex_);
  if (stopping.load()) {
    held.unlock();
    RUNNER_FAIL("the run is ending: this scenario does not start");
  }
  return held;
}

void EnvLock::stop_scenarios_and_hold() noexcept {
  stopping.store(true);
  // A scenario that saw no stop a moment ago may start its product just after
  // a kill: kill again until the lock is ours. The mutex is not fair, so the
  // scenarios waiting for it may take it first; they give it back at once.
  for (;;) {
    platform::kill_running_children();
    if (mutex_->try_lock()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace primer
