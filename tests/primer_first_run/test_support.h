// Helpers for the suite's unit tests: running code inside a capture buffer
// the way the runner does, and setting process variables for one test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "runner/capture.h"
#include "runner/failure.h"
#include "runner/testing/capture_scope.h"

namespace primer::testing {

// Tests that rely on POSIX behaviour (signals, /proc, file modes, the
// system's message texts) skip themselves elsewhere.
inline constexpr bool kPosixHost = !platform::kIsWindows;
#define PRIMER_POSIX_ONLY() \
  if (!::primer::testing::kPosixHost) GTEST_SKIP() << "POSIX only"

// What running a body in a capture left behind.
struct Captured {
  bool failed = false;
  std::string message;  // the failure's message, from the signal
  std::string notice;   // the captured notice, thread id and hint line normalised
};

// Runs `body` as a test that captures into a fresh buffer, catching
// the failure signal of a failed check.
template <typename Body>
Captured run_captured(Body&& body) {
  Captured c;
  std::string notice;
  {
    runner::testing::CaptureScope capture;
    try {
      body();
    } catch (const runner::FailureSignal& signal) {
      c.failed = true;
      c.message = signal.payload;
    }
    notice = capture.buffer->take_copy();
  }
  notice = std::regex_replace(notice, std::regex(R"(thread '([^']*)' \([0-9]+\))"),
                              "thread '$1' (<TID>)");
  notice = std::regex_replace(
      notice,
      std::regex("note: run with `[A-Z_]+=1` environment variable to display a backtrace\n"), "");
  c.notice = notice;
  return c;
}

// Sets (or, with none, removes) process variables for the lifetime of the
// object and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Restoring cannot fail for names and values that were set before.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        (void)platform::set_env(it->first, *it->second);
      } else {
        (void)platform::unset_env(it->first);
      }
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    saved_.emplace_back(name, platform::get_env(name));
    if (value) {
      ASSERT_TRUE(platform::set_env(name, *value).ok()) << name;
    } else {
      ASSERT_TRUE(platform::unset_env(name).ok()) << name;
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace primer::testing
