#include "tests/primer_first_run/env_lock.h"

#include "runner/test.h"

namespace primer {

EnvLock ENV_LOCK;

namespace {

const bool kHeldAtAbandonedExit = (runner::on_abandoned_exit([] { ENV_LOCK.hold_until_exit(); }), true);

}  // namespace

}  // namespace primer
