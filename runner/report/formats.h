// Which writer prints each report format, for a run and for a listing.
//
// One table maps a `--format` value to its writers, and says whether the
// run's writer can finish a report that a crash cuts short; the run and the
// listing ask it instead of switching on the format or on the writer's type
// themselves.
#pragma once

#include "platform/requires_cxx20.h"

#include <memory>

#include "runner/options.h"
#include "runner/report/ending.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

// The writer of a run in `format`, writing to `sink` (which must outlive it).
std::unique_ptr<ReportWriter> make_run_writer(Format format, Sink& sink,
                                              const WriterSettings& settings);

// A run's writer together with what renders its crash ending.
struct RunReport {
  std::unique_ptr<ReportWriter> writer;
  // The same writer as the source of the ending a crash handler writes
  // (runner/report/ending.h); none when the format cannot finish a report
  // cut short by a crash.
  const CrashEndingSource* crash_ending = nullptr;
};

// make_run_writer, with the crash ending the format's table row declares.
RunReport make_run_report(Format format, Sink& sink, const WriterSettings& settings);

// The writer of a listing in `format`: junit lists in the pretty form, and
// every setting is off (no colour, no times, the single-threaded form).
std::unique_ptr<ReportWriter> make_listing_writer(Format format, Sink& sink);

}  // namespace runner
