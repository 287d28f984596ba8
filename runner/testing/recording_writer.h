// A consumer of the run's events for the runner's unit tests that records
// every call.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "runner/events.h"

namespace runner::testing {

// Turns each event into a short line of text, such as "started t", kept in call order so that a
// test can compare the whole sequence. The overrides return the status of log(), so one place
// decides whether a call fails. A finished test is also kept as a record that can be looked up by
// name.
class RecordingWriter : public RunEvents {
 public:
  struct Finished {
    std::string name;
    Outcome outcome;
    std::optional<std::chrono::nanoseconds> exec_time;
    std::string output;
    std::uint64_t passed_before = 0;
    // What each failed attempt before this result printed (a retried test).
    std::vector<std::string> failed_outputs = {};
  };

  IoStatus begin_listing() override { return log("begin_listing"); }
  IoStatus list_entry(const TestDescriptor& d, std::string_view) override {
    return log("list " + std::string(d.name));
  }
  IoStatus end_listing(const ListTally&) override { return log("end_listing"); }
  IoStatus begin_run(std::uint64_t, std::optional<std::uint64_t>) override {
    return log("begin_run");
  }
  IoStatus test_started(const TestDescriptor& d) override {
    return log("started " + std::string(d.name));
  }
  IoStatus test_running_long(const TestDescriptor& d) override {
    return log("long " + std::string(d.name));
  }
  IoStatus test_retried(const CompletedTest& t) override {
    return log("retried " + std::string(t.desc->name) + " " + std::to_string(t.attempt()));
  }
  IoStatus test_finished(const CompletedTest& t, const RunTally& before) override {
    std::vector<std::string> failed_outputs;
    for (const FailedAttempt& attempt : t.failed_attempts) {
      failed_outputs.emplace_back(attempt.output.view());
    }
    // Stored before log() runs, so the result is kept even when this call is the one set to fail.
    finished.push_back({std::string(t.desc->name), t.outcome, t.exec_time,
                        std::string(t.stdout_bytes.view()), before.passed,
                        std::move(failed_outputs)});
    return log("finished " + std::string(t.desc->name));
  }
  IoStatus end_run(const RunTally&) override { return log("end_run"); }

  // The first call whose record starts with `fail_on` fails with an I/O error.
  std::string fail_on;
  std::vector<std::string> calls;
  std::vector<Finished> finished;

  // The first match wins, and null means no such result. The pointer goes into `finished`, so a
  // later test_finished can leave it dangling.
  const Finished* result_of(std::string_view name) const {
    for (const auto& f : finished) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }

 private:
  IoStatus log(std::string call) {
    // Recorded before the check, so the failing call shows in `calls` too.
    calls.push_back(call);
    // An empty `fail_on` would match every call. The match is by prefix: "retried t 1" also fails
    // "retried t 10".
    if (!fail_on.empty() && call.rfind(fail_on, 0) == 0) {
      // Later calls succeed until `fail_on` is set again.
      fail_on.clear();
      return platform::Error::of_kind(platform::ErrorKind::BrokenPipe);
    }
    return {};
  }
};

}  // namespace runner::testing
