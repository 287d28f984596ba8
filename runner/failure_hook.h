// The failure-notice hook for failures after which the process cannot go on
// (std::terminate): the dying thread's captured output is written to
// standard output first, then the notice to standard error, with both
// streams held so that nothing comes between; then the process aborts.
#pragma once

#include "platform/requires_cxx20.h"

namespace runner {

// Installs the hook. Called by the runner before a run with capture on, and
// by a test's own process that captures. Idempotent.
void install_failure_hook();

}  // namespace runner
