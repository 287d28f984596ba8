#include "tests/primer_first_run/env_lock.h"

namespace primer {

constinit EnvLock ENV_LOCK;

}  // namespace primer
