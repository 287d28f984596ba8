#include "tests/primer_first_run/env_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace primer {
namespace {

using namespace std::chrono_literals;

// A scenario that gave the lock back still removes its home; the stop must
// not let the process end under that removal, whether it began while the
// scenario still held the lock or after.
TEST(EnvLockTest, StopWaitsForTheHomesStillBeingRemoved) {
  // Held for good by the stop, as the suite's own lock is.
  static EnvLock* const lock = new EnvLock;
  std::atomic<bool> holding{false};
  std::atomic<bool> removed{false};
  std::thread scenario([&] {
    std::unique_lock<std::mutex> held = lock->lock();
    holding = true;
    std::this_thread::sleep_for(50ms);  // the stop is waiting for the lock
    const EnvLock::Removal removing = lock->unlock_to_remove(held);
    std::this_thread::sleep_for(200ms);
    removed = true;
  });
  while (!holding) std::this_thread::yield();

  lock->stop_scenarios_and_hold();
  EXPECT_TRUE(removed.load()) << "the stop ended while a home was being removed";
  EXPECT_TRUE(lock->stopping());
  scenario.join();
}

}  // namespace
}  // namespace primer
