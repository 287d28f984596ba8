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
#pragma once

#include <mutex>

namespace primer {

class EnvLock {
 public:
  EnvLock() : mutex_(new std::mutex) {}
  EnvLock(const EnvLock&) = delete;
  EnvLock& operator=(const EnvLock&) = delete;

  // Waits until the lock is free; the returned guard holds it until it goes
  // out of scope.
  [[nodiscard]] std::unique_lock<std::mutex> lock() {
    return std::unique_lock<std::mutex>(*mutex_);
  }

  // Waits until the lock is free and keeps it for as long as the process
  // lives.
  void hold_until_exit() { mutex_->lock(); }

 private:
  // Never destroyed: a worker thread still holding the lock while the
  // process exits must not find it torn down under it.
  std::mutex* mutex_;
};

// Created unlocked during static initialisation, before the entry point runs.
// When the runner ends the process with scenarios still running (fail fast
// with several workers), it first waits for this lock, so that every home
// made is removed: a scenario removes its home before it lets go, and one
// still waiting once the runner holds the lock never makes one.
extern EnvLock ENV_LOCK;

}  // namespace primer
