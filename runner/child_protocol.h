// What the runner and a test's own process (TEST_RUNNER_ISOLATION=process)
// tell each other on the child's channel: first the request, which test to
// run and how, then the record that the child hands back, how the test
// ended and, when times are measured, how long it took. The test's printed
// output travels apart, on the child's standard output, so the record holds
// only what the judging in the child decided.
//
// The request names the test by its index in the table, which the child's
// table shares, with the name's bytes alongside to check it by: so any name
// a table can hold, a zero byte or bytes that are not UTF-8 among them,
// reaches the child unchanged.
//
// One record per child, written whole on the channel the parent opened for
// it; the parent reads the channel to its end. A record that is cut short
// (the child died while writing it) or malformed decodes as none, and the
// parent then reports the child's ending instead.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runner/result.h"

namespace runner {

// Which test a child runs, and how.
struct ChildRequest {
  std::uint64_t index = 0;  // the test's place in the table
  std::string name;         // its name, for the child to check the place by
  bool capture = false;     // the runner captures: failures are noticed into the output
  bool report_time = false;
  bool ensure_time = false;  // time limits fail the test (implies report_time)
  bool measure = false;      // a benchmark is measured
  bool hinted = false;       // the backtrace hint was already given
};

// The request's bytes: "run INDEX FLAGS LENGTH\n" then LENGTH bytes of the
// name, FLAGS the words of the flags set, comma-separated, or "-".
std::string encode_child_request(const ChildRequest& request);

// The request that `bytes` hold whole; none for anything else.
std::optional<ChildRequest> decode_child_request(std::string_view bytes);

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
