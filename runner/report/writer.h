// What every report format is: a consumer of the run's events
// (runner/events.h) that turns them into text on a sink, made with the
// run's settings.
//
// The formats present the run; they do not judge it: the run decides its
// exit status from the tally (RunTally::succeeded), and a format that prints
// a verdict asks the tally the same question.
#pragma once

#include "platform/requires_cxx20.h"

#include <optional>

#include "runner/events.h"
#include "runner/options.h"

namespace runner {

// The settings a writer is made with, the same for every format; each reads
// the ones it needs. A listing's writer gets them all off.
struct WriterSettings {
  // Whether words and result characters get colours.
  bool color_on = false;
  // Present when execution times are reported; its thresholds colour them.
  std::optional<TimeOptions> time = std::nullopt;
  // More than one worker thread: the pretty line is written whole when the
  // result arrives.
  bool multi_threaded = false;
  // --show-output: passing tests' captured output is reported too.
  bool show_output = false;
};

// A report format's writer: every event of the run or listing, as text.
using ReportWriter = RunEvents;

}  // namespace runner
