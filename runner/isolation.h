// Tests in processes of their own (TEST_RUNNER_ISOLATION=process).
//
// Each test runs in a child process of the runner's own executable: on
// POSIX a fork of a copy of it started for the run (a few copies, up to one
// per processor, when several workers ask at once), which does nothing but
// start (platform::ForkServer), elsewhere a new start. The runner hands
// the child, on a channel of its own, which test to run (its index in the
// table, so that any name reaches it) and how (capture, times, benchmark);
// the child runs that one test on a thread named after it as a worker
// would, and hands the judged result back on the same channel
// (runner/child_protocol.h). The variables that name the channel and the
// fork server are only ever acted on when they name a link the runner
// made, and are gone from the environment of whatever a test starts.
// Everything the child prints (printf, std::cout, raw writes to descriptors
// 1 and 2 alike) goes to one pipe and becomes the test's captured output,
// in the order written. A child that crashes, exits without a result or
// outlives TEST_RUNNER_KILL_AFTER fails its own test with a message that
// says so; the run goes on.
//
// Each child has a temporary directory of its own, made by the runner and
// named by TMPDIR (TMP and TEMP too) and TEST_TMPDIR in its environment,
// which the runner removes once the child has ended, however it ended.
//
// The child never writes a report: it never reads the command line, and its
// environment has no XML_OUTPUT_FILE.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/process.h"
#include "runner/env_lookup.h"
#include "runner/execute.h"
#include "runner/result.h"
#include "runner/settings.h"
#include "runner/test.h"

namespace runner {

// How long a test's process has to end what it started and remove what it
// made once asked to end (at the kill limit, an interrupt or a stop by fail
// fast) before it is killed with its tree.
inline constexpr std::chrono::milliseconds kChildStopGrace{2000};

// Runs one job and answers its completed test; what a dispatcher calls on a
// test's worker thread.
using TestExecutor = std::function<CompletedTest(const TestJob&)>;

// What a run in process mode works with.
struct ProcessMode {
  // Runs each job in a child process of this executable; may be called
  // from several threads at once.
  TestExecutor execute;
  // How many tests may run at once: the worker count asked for, or fewer
  // when the limit on open descriptors allows no more.
  std::uint64_t workers = 1;
  // For a run that ends with tests abandoned (fail fast, an interrupt):
  // asks every test's process still running to end, kills it after
  // `grace`, and removes the temporary directories of all of them.
  std::function<void(std::chrono::milliseconds grace)> stop;
};

// Process mode for the tests of `table` (the table the child processes
// share), killed with their tree after `settings.kill_after` when set, at
// most `workers` at once. When the descriptor limit caps the worker count,
// says so once on standard error. Fails when the running executable or the
// temporary directory cannot be found. Called once by the run, before the
// report is set up.
platform::Result<ProcessMode> process_mode(const IsolationSettings& settings,
                                           std::span<const TestDescriptor> table,
                                           std::uint64_t workers);

// When this process was started as a test's child or as the fork server,
// does that and answers the exit status; none otherwise. A channel or
// server variable that names no link of the runner's (one inherited from
// elsewhere) is an error: a message on standard error, status 101. The
// protocol's own variables are read from the process, as it starts (the
// registry must be told its test before `main`); the test's time
// thresholds come from `settings`, which the parent checked before it
// started any child. Called first thing by the runner's entry, with the
// whole test table.
std::optional<int> run_if_test_child(std::span<const TestDescriptor> table, const EnvLookup& env,
                                     const Settings& settings);

// Whether this process was started to run one test, as a test's own
// process; for front ends that set up per process (the GoogleTest front
// end's suites and temporary directories).
bool is_test_child_process();

// The failure message of a child that ended without handing back a result:
// killed at the limit (`killed_after` is the setting as given), ended by a
// signal or exception, or exited with a status.
std::string child_ending_message(const platform::ExitStatus& status,
                                 std::optional<std::string_view> killed_after);

}  // namespace runner
