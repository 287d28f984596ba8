#include "tests/primer_first_run/env_lock.h"

#include "runner/test.h"

namespace primer {

EnvLock ENV_LOCK;

namespace {

// Registered during static initialisation, like the lock itself.
struct HoldLockAtAbandonedExit {
  HoldLockAtAbandonedExit() {
    runner::on_abandoned_exit([]() noexcept { ENV_LOCK.hold_until_exit(); });
  }
} hold_lock_at_abandoned_exit;

}  // namespace

}  // namespace primer
