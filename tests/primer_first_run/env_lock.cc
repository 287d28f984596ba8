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

// Registered during static initialisation, like the lock itself.
struct StopAtAbandonedExit {
  StopAtAbandonedExit() {
    runner::on_abandoned_exit([]() noexcept { ENV_LOCK.stop_scenarios_and_hold(); });
  }
} stop_at_abandoned_exit;

}  // namespace

bool scenarios_stopping() { return ENV_LOCK.stopping(); }

std::unique_lock<std::mutex> EnvLock::lock() {
  std::unique_lock<std::mutex> held(*mutex_);
  if (stopping_.load()) {
    held.unlock();
    RUNNER_FAIL("the run is ending: this scenario does not start");
  }
  return held;
}

EnvLock::Removal EnvLock::unlock_to_remove(std::unique_lock<std::mutex>& held) {
  removals_.fetch_add(1);
  held.unlock();
  return Removal(*this);
}

void EnvLock::stop_scenarios_and_hold() noexcept {
  stopping_.store(true);
  // A scenario that saw no stop a moment ago may start its product just after
  // a kill: kill again until the lock is ours. The mutex is not fair, so the
  // scenarios waiting for it may take it first; they give it back at once.
  for (;;) {
    platform::kill_running_children();
    if (mutex_->try_lock()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // No one counts up any more: that takes the lock.
  while (removals_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace primer
