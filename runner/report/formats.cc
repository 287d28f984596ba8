/*
 * Looks up a format in one constant table and calls the factory found there, one column for runs
 * and one for listings. A new format needs a row in that table.
 */
#include "runner/report/formats.h"

#include "runner/report/json.h"
#include "runner/report/junit.h"
#include "runner/report/pretty.h"
#include "runner/report/terse.h"

namespace runner {
namespace {

using MakeWriter = std::unique_ptr<ReportWriter> (*)(Sink&, const WriterSettings&);

// Gives each writer's constructor the same plain function signature, so that its address fits in
// the table.
template <typename Writer>
std::unique_ptr<ReportWriter> make_writer(Sink& sink, const WriterSettings& settings) {
  return std::make_unique<Writer>(sink, settings);
}

struct FormatWriters {
  Format format;
  MakeWriter run;
  MakeWriter listing;
};

// The pretty row must stay first, as writers_of falls back to row 0.
constexpr FormatWriters kFormats[] = {
    {Format::kPretty, &make_writer<PrettyWriter>, &make_writer<PrettyWriter>},
    {Format::kTerse, &make_writer<TerseWriter>, &make_writer<TerseWriter>},
    {Format::kJson, &make_writer<JsonWriter>, &make_writer<JsonWriter>},
    {Format::kJunit, &make_writer<JunitWriter>, &make_writer<PrettyWriter>},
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
  return writers_of(format).run(sink, settings);
}

std::unique_ptr<ReportWriter> make_listing_writer(Format format, Sink& sink) {
  // The settings are a temporary, so a writer must copy what it needs from them in its
  // constructor.
  return writers_of(format).listing(sink, WriterSettings{});
}

}  // namespace runner
