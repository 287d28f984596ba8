// The runner's command line: turns the process arguments and the runner's
// environment settings into the help text, a usage error, a failure of an
// environment setting, or the run options.
//
// Processing stops at the first failing step, in this order: splitting (see
// arg_split.h), --help, -X, the unstable-only flags, the time thresholds,
// shuffle and its seed, the ignore modes, filters, capture, --test-threads,
// --color, --format, and finally the --logfile deprecation warning.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <vector>

#include "runner/options.h"
#include "runner/settings.h"

namespace runner {

struct CommandLineOutcome {
  enum Kind { kHelp, kError, kEnvFailure, kRun };
  Kind kind;
  // kHelp: the whole help text; kError: the message without the "error: "
  // prefix; kEnvFailure: the failure-notice message (a bad setting that
  // the command line needs: TEST_RUNNER_SHUFFLE_SEED, a time threshold, or
  // any of them not valid text).
  std::string text;
  RunOptions options;  // kRun only
  // kRun: the caller prints "warning: `--logfile` is deprecated" (no line
  // break) to standard error.
  bool logfile_warning = false;
};

// Processes `args` (args[0] is the program name, shown only in the help; with
// no argument at all the name is "..."). Takes TEST_RUNNER_UNSTABLE,
// TEST_RUNNER_NOCAPTURE, TEST_RUNNER_SHUFFLE, TEST_RUNNER_SHUFFLE_SEED and the
// TEST_RUNNER_TIME_* settings from `settings`, each only when it matters, and
// reports a setting's fault at that point. Writes nothing and never exits;
// the runner's entry acts on the outcome.
CommandLineOutcome parse_command_line(const std::vector<std::string>& args,
                                      const Settings& settings);

}  // namespace runner
