// The record that a test's own process hands back to the runner that started
// it (TEST_RUNNER_ISOLATION=process): how the test ended and, when times are
// measured, how long it took. The test's printed output travels apart, on
// the child's standard output, so the record holds only what the judging in
// the child decided.
//
// One record per child, written whole on the channel the parent opened for
// it; the parent reads the channel to its end. A record that is cut short
// (the child died while writing it) or malformed decodes as none, and the
// parent then reports the child's ending instead.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "runner/result.h"

namespace runner {

// What the child decided about its test.
struct ChildResult {
  Outcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;
  // Whether a notice in the child told how to get a backtrace.
  bool hint_written = false;
};

// The record of `result`: "result KIND NANOSECONDS HINT LENGTH\n" then
// LENGTH bytes of the outcome's message, NANOSECONDS being "-" without a
// time, HINT "hint" or "-".
std::string encode_child_result(const ChildResult& result);

// The result a whole record holds; none for anything else (cut short, extra
// bytes, an unknown kind, bad numbers).
std::optional<ChildResult> decode_child_result(std::string_view record);

}  // namespace runner
