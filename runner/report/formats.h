// Which writer prints each report format, for a run and for a listing.
//
// One table maps a `--format` value to its writers; the run and the listing
// ask it instead of switching on the format themselves.
#pragma once

#include "platform/requires_cxx20.h"

#include <memory>

#include "runner/options.h"
#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

// The writer of a run in `format`, writing to `sink` (which must outlive it).
std::unique_ptr<ReportWriter> make_run_writer(Format format, Sink& sink,
                                              const WriterSettings& settings);

// The writer of a listing in `format`: junit lists in the pretty form, and
// every setting is off (no colour, no times, the single-threaded form).
std::unique_ptr<ReportWriter> make_listing_writer(Format format, Sink& sink);

}  // namespace runner
