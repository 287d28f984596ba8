// The limits of one hook run: how long the product may take, set by the
// suite's own variable, and the notice for a run that a limit cut short. A
// product that hangs, or leaves a process behind that holds its output,
// fails its scenario instead of hanging the suite.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/process.h"
#include "runner/env_lookup.h"
#include "runner/message.h"
#include "tests/primer_first_run/envelope.h"

namespace primer {

// The variable that sets the time limit of each hook run, in seconds
// ("30", "2.5"), and the limit without it: a hook host gives a hook about a
// minute before it gives up on it, so a product slower than that is broken
// for its users too, while a slow, loaded build machine stays far within it.
inline constexpr std::string_view kTimeLimitVariable = "PRIMER_HOOK_TIMEOUT";
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{60'000};

// Reads a time limit in seconds: decimal digits with an optional fraction,
// above 0 and at most 1,000,000; a fraction of a millisecond counts as a
// whole one. Fails with a message naming the variable and the value.
platform::Result<std::chrono::milliseconds> parse_time_limit(std::string_view value);

// The time limit that PRIMER_HOOK_TIMEOUT in `env` sets, else
// kDefaultTimeLimit. Fails for a bad value, and for one that is not text
// (with the runner's message for that, runner::setting_text).
platform::Result<std::chrono::milliseconds> read_time_limit(const runner::EnvLookup& env);

// The time limit of each hook run: read_time_limit of the process's
// environment, read once, at the first call, and kept. The suite's entry
// makes that call before the runner starts and stops the run on a fault,
// so a scenario only ever meets a good limit.
const platform::Result<std::chrono::milliseconds>& hook_time_limit();

// A limit in seconds as a person writes it: "60", "2.5", "0.001".
std::string seconds_text(std::chrono::milliseconds limit);

// The failure message for a run that `limits` cut short (result.end is not
// kFinished): what happened, then what the product wrote until then, as the
// scenarios show output in their notices. The outputs `err` and `out` (the
// run's output texts) are shown by reference, never copied, so they must
// outlive the message: build both in the check's own expression.
runner::Message cut_short_message(const platform::ProcessResult& result,
                                  const platform::RunLimits& limits, const OutputText& err,
                                  const OutputText& out);

}  // namespace primer
