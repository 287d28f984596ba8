// The setting that chooses the backtrace part of failure notices: read with
// the other settings (runner/settings.h), handed to the notices
// (runner/notice.h) as the run starts.
#pragma once

#include "platform/requires_cxx20.h"

#include <string_view>

namespace runner {

// The variable that chooses the backtrace part of notices.
inline constexpr std::string_view kBacktraceVariable = "TEST_RUNNER_BACKTRACE";

// What notices add after the message.
enum class BacktraceSetting {
  kOff,    // no frames; the first notice of the process tells how to get them
  kShort,  // the frames of the code that failed
  kFull,   // every frame
};

}  // namespace runner
