// The suite lock: one scenario at a time may change the process environment
// and run the product.
//
// The runner starts scenarios on parallel worker threads; each scenario takes
// `ENV_LOCK` before it creates anything and holds it until its environment is
// restored and its home removed. A scenario that fails does so by throwing
// out of its body, and the unwinding runs the lock guard's destructor after
// the guard and the home have been undone, so the lock is simply released:
// C++ mutexes have no poisoned state, and the next scenario takes the lock as
// usual with no message.
//
// When the runner ends the process with scenarios still running (fail fast
// with several workers, or an interrupt), the suite stops: the product run in
// flight is killed, so its scenario fails, restores the environment and
// removes its home; scenarios still waiting for the lock give it back at once
// without making a home; and the runner ends the process only once it holds
// the lock itself.
#pragma once

#include <mutex>

namespace primer {

class EnvLock {
 public:
  EnvLock() : mutex_(new std::mutex) {}
  EnvLock(const EnvLock&) = delete;
  EnvLock& operator=(const EnvLock&) = delete;

  // Waits until the lock is free; the returned guard holds it until it goes
  // out of scope. While the suite is stopping, gives it back at once and ends
  // the calling scenario with a failure (never reported: the run is over).
  [[nodiscard]] std::unique_lock<std::mutex> lock();

  // Stops the suite (see above) and returns once the calling thread holds
  // the lock, which it keeps for as long as the process lives.
  void stop_scenarios_and_hold() noexcept;

 private:
  // Never destroyed: a worker thread still holding the lock while the
  // process exits must not find it torn down under it.
  std::mutex* mutex_;
};

// Created unlocked during static initialisation, before the entry point runs.
extern EnvLock ENV_LOCK;

// Whether the suite is stopping: no product run may start any more.
bool scenarios_stopping();

}  // namespace primer
