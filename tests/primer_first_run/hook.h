// Running the product's hook: `qor hook-check` in a scenario's home, with a
// fixed environment and a JSON payload on its standard input.
//
// `run_hook_check` judges nothing; it hands back the exit status and both
// output streams for the scenarios to check. It ends the scenario with a
// failure notice when the product cannot be found or started, when it does
// not finish within the time limit, and when a process it left behind keeps
// its output open: a product that hangs fails its scenario instead of
// hanging the suite.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "tests/primer_first_run/env_lock.h"  // scenarios_stopping
#include "tests/primer_first_run/hook_limits.h"

namespace primer {

// The product version the suite forces on the product.
inline constexpr std::string_view OVERRIDE_VERSION = "9.9.9";

// The variable that names the built product; ctest and our scripts set it.
inline constexpr std::string_view kProductVariable = "BUILD_BIN_EXE_qor";

// What one run of the hook left behind. (The streams are not called stdout
// and stderr: those are macros in some C libraries.)
struct HookOutput {
  platform::ExitStatus status;   // success() when the exit code is 0
  platform::Bytes stdout_bytes;  // all of standard output, unaltered
  platform::Bytes stderr_bytes;  // all of standard error, unaltered
};

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// Runs `qor hook-check` (behind the build target's launcher, when one is
// set) with `payload` on standard input and the test process's environment
// changed for the child alone: ZIR_HOME, CLAUDE_PLUGIN_ROOT, HOME and
// USERPROFILE set to `home`, ZIR_OVERRIDE_PKG_VERSION to OVERRIDE_VERSION,
// ZIR_TRAMPOLINE_GUARD to "1", QOR_ECHO_COMMUNE, QOR_SESSION_ID,
// QOR_HANDOFF_CHILD and QOR_SKIP_RESUME removed, then each of `extra` set in
// order. Waits for the child within hook_time_limit(). Ends the scenario with
// a failure notice when the product is not found, is not a regular file, or
// cannot be started; when it runs past the limit (it is killed with every
// process it started); and when a process it left behind keeps its output
// open after it exited. Those two notices show what it wrote until then.
// Also when the capture could not keep what it wrote (no memory for it, a
// read that failed): the notice says how much of which stream was lost.
// Nothing the product started is left running on return. The caller holds
// ENV_LOCK.
HookOutput run_hook_check(const std::string& home, std::string_view payload,
                          const EnvPairs& extra = {});

// The failure message for a run whose output the capture could not keep
// whole (memory, a read error): how much of which stream was lost, then what
// was kept, shown as cut_short_message shows it; `err` and `out` likewise
// outlive the message.
runner::Message lost_output_message(const platform::ProcessResult& result, const OutputText& err,
                                    const OutputText& out);

// The child's environment for `home` and `extra`, built from `base` (the
// test process's environment) as run_hook_check does. Exposed for tests.
platform::EnvList hook_environment(platform::EnvList base, const std::string& home,
                                   const EnvPairs& extra);

// The product's path: BUILD_BIN_EXE_qor, else a `qor` beside the test
// executable (a trailing "deps" folder dropped). Ends the scenario with a
// failure notice naming the unset variable when neither is there.
std::string locate_product();

// The failure message when no product is found: names the unset variable,
// then the executables that do have a BUILD_BIN_EXE_* variable, or a hint.
std::string product_not_found_message();

// The launcher variable of the build target:
// BUILD_TARGET_X86_64_UNKNOWN_LINUX_GNU_RUNNER and the like.
std::string launcher_variable();

}  // namespace primer
