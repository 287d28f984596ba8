// The suite lock: one scenario at a time may change the process environment
// and run the product.
//
// The runner starts scenarios on parallel worker threads; each scenario takes
// `ENV_LOCK` before it creates anything and holds it until its environment is
// restored. Its home is removed after it gave the lock back, while the next
// scenario runs: removal reads no variable and no other scenario touches that
// home, and on a loaded disk it costs as much as a run of the product. A
// scenario that fails does so by throwing out of its body, and the unwinding
// restores the environment and gives the lock back as on a return: C++
// mutexes have no poisoned state, and the next scenario takes the lock as
// usual with no message.
//
// When the runner ends the process with scenarios still running (fail fast
// with several workers, or an interrupt), the suite stops: the product run in
// flight is killed, so its scenario fails, restores the environment and
// removes its home; scenarios still waiting for the lock give it back at once
// without making a home; and the runner ends the process only once it holds
// the lock itself and no scenario is still removing its home.
#pragma once

#include <atomic>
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

  // While one lives, a scenario that gave the lock back still removes its
  // home; the suite's stop waits for it.
  class Removal {
   public:
    explicit Removal(EnvLock& owner) : owner_(&owner) {}
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;
    ~Removal() { owner_->removals_.fetch_sub(1); }

   private:
    EnvLock* owner_;
  };

  // Gives back the lock that `held` holds, for a caller that goes on to
  // remove its home.
  [[nodiscard]] Removal unlock_to_remove(std::unique_lock<std::mutex>& held);

  // Stops the suite (see above) and returns once the calling thread holds
  // the lock, which it keeps for as long as the process lives, and no home
  // is being removed.
  void stop_scenarios_and_hold() noexcept;

  bool stopping() const { return stopping_.load(); }

 private:
  // Never destroyed: a worker thread still holding the lock while the
  // process exits must not find it torn down under it.
  std::mutex* mutex_;
  // Homes being removed by scenarios that gave the lock back. Counted up
  // while the lock is held, so that whoever takes it next sees the count.
  std::atomic<int> removals_{0};
  std::atomic<bool> stopping_{false};
};

// Created unlocked during static initialisation, before the entry point runs.
extern EnvLock ENV_LOCK;

// Whether the suite is stopping: no product run may start any more.
bool scenarios_stopping();

}  // namespace primer
