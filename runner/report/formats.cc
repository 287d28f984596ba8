/*
 * Finds a format's row in one constant table and builds the writer through the function pointer
 * that the row holds. A run gets its writer together with a borrowed pointer to it for the crash
 * ending; a listing gets a writer alone, made with default settings. The two templates give every
 * writer type the same function signature, which is what lets the rows store them.
 */
#include "runner/report/formats.h"

#include "runner/report/json.h"
#include "runner/report/junit.h"
#include "runner/report/pretty.h"
#include "runner/report/terse.h"

namespace runner {
namespace {

using MakeWriter = std::unique_ptr<ReportWriter> (*)(Sink&, const WriterSettings&);
using MakeRunReport = RunReport (*)(Sink&, const WriterSettings&);

// Whether a format's run writer renders the ending of a report cut short by
// a crash (it then is a CrashEndingSource as well).
enum class CrashEnding { kNone, kRendered };

template <typename Writer>
std::unique_ptr<ReportWriter> make_writer(Sink& sink, const WriterSettings& settings) {
  return std::make_unique<Writer>(sink, settings);
}

// The crash choice is a template argument, so a Writer that is no CrashEndingSource still compiles
// with kNone: the conversion below is then discarded.
template <typename Writer, CrashEnding kCrashEnding>
RunReport make_report(Sink& sink, const WriterSettings& settings) {
  auto writer = std::make_unique<Writer>(sink, settings);
  // Taken while the concrete type is known and before the move empties `writer`. The object itself
  // stays where it is, so the pointer is good for as long as the returned report's writer lives.
  const CrashEndingSource* crash_ending = nullptr;
  if constexpr (kCrashEnding == CrashEnding::kRendered) crash_ending = writer.get();
  return RunReport{std::move(writer), crash_ending};
}

struct FormatWriters {
  Format format;
  MakeRunReport run;
  MakeWriter listing;
};

constexpr FormatWriters kFormats[] = {
    {Format::kPretty, &make_report<PrettyWriter, CrashEnding::kRendered>,
     &make_writer<PrettyWriter>},
    {Format::kTerse, &make_report<TerseWriter, CrashEnding::kRendered>, &make_writer<TerseWriter>},
    {Format::kJson, &make_report<JsonWriter, CrashEnding::kRendered>, &make_writer<JsonWriter>},
    {Format::kJunit, &make_report<JunitWriter, CrashEnding::kRendered>, &make_writer<PrettyWriter>},
};

const FormatWriters& writers_of(Format format) {
  for (const FormatWriters& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  return kFormats[0];  // every Format has a row; pretty is the default
}

}  // namespace

std::unique_ptr<ReportWriter> make_run_writer(Format format, Sink& sink,
                                              const WriterSettings& settings) {
  return make_run_report(format, sink, settings).writer;
}

RunReport make_run_report(Format format, Sink& sink, const WriterSettings& settings) {
  return writers_of(format).run(sink, settings);
}

std::unique_ptr<ReportWriter> make_listing_writer(Format format, Sink& sink) {
  return writers_of(format).listing(sink, WriterSettings{});
}

}  // namespace runner
