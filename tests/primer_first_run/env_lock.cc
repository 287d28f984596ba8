#include "tests/primer_first_run/env_lock.h"

namespace primer {

EnvLock ENV_LOCK;

}  // namespace primer
