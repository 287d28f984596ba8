#include "runner/report/formats.h"

#include "runner/report/json.h"
#include "runner/report/junit.h"
#include "runner/report/pretty.h"
#include "runner/report/terse.h"

namespace runner {
namespace {

using MakeWriter = std::unique_ptr<ReportWriter> (*)(Sink&, const WriterSettings&);

template <typename Writer>
std::unique_ptr<ReportWriter> make(Sink& sink, const WriterSettings& settings) {
  return std::make_unique<Writer>(sink, settings);
}

struct FormatWriters {
  Format format;
  MakeWriter run;
  MakeWriter listing;
};

constexpr FormatWriters kFormats[] = {
    {Format::kPretty, &make<PrettyWriter>, &make<PrettyWriter>},
    {Format::kTerse, &make<TerseWriter>, &make<TerseWriter>},
    {Format::kJson, &make<JsonWriter>, &make<JsonWriter>},
    {Format::kJunit, &make<JunitWriter>, &make<PrettyWriter>},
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
  return writers_of(format).listing(sink, WriterSettings{});
}

}  // namespace runner
