// Tests in processes of their own (TEST_RUNNER_ISOLATION=process).
//
// Each test runs in a child process of the runner's own executable: on
// POSIX a fork of a copy of it started once for the run, which does nothing
// but start (platform::ForkServer), elsewhere a new start. The child finds
// in its environment which test to run and how (capture, times, benchmark),
// runs that one test on a thread named after it as a worker would, and hands
// the judged result back on a channel of its own (runner/child_protocol.h).
// Everything it prints (printf, std::cout, raw writes to descriptors 1 and 2
// alike) goes to one pipe and becomes the test's captured output, in the
// order written. A child that crashes, exits without a result or outlives
// TEST_RUNNER_KILL_AFTER fails its own test with a message that says so;
// the run goes on.
//
// The child never writes a report: it never reads the command line, and its
// environment has no XML_OUTPUT_FILE.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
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

// The executor that runs each job in a child process of this executable,
// killed with its tree after `settings.kill_after` when set. Fails when the
// running executable cannot be found. Called once by the run, before
// dispatch; the executor may be called from several threads at once.
platform::Result<TestExecutor> child_process_executor(const IsolationSettings& settings);

// When this process was started as a test's child, runs that test, hands the
// result to the parent and answers the exit status; none otherwise. Reads
// the protocol's own entries of `env`; the test's time thresholds come from
// `settings`, which the parent checked before it started any child. Called
// first thing by the runner's entry, with the whole test table.
std::optional<int> run_if_test_child(std::span<const TestDescriptor> table, const EnvLookup& env,
                                     const Settings& settings);

// The failure message of a child that ended without handing back a result:
// killed at the limit (`killed_after` is the setting as given), ended by a
// signal or exception, or exited with a status.
std::string child_ending_message(const platform::ExitStatus& status,
                                 std::optional<std::string_view> killed_after);

}  // namespace runner
