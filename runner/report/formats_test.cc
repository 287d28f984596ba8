#include "runner/report/formats.h"

#include <gtest/gtest.h>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using testing::completed;
using testing::make_desc;

// Kept at namespace scope so that it outlives the results that point to it.
const TestDescriptor kTest = make_desc("a_test");

// A short run through the format's run writer: one passing test that
// printed, with every setting on.
std::string run_text(Format format) {
  // Declared before the writer, so it is destroyed after it, as make_run_writer requires.
  MemorySink sink(/*color=*/true);
  WriterSettings settings;
  settings.color_on = true;
  // A default TimeOptions is enough to turn times on: the 1 ms below then appears as <0.001s> in
  // the pretty report.
  settings.time = TimeOptions{};
  settings.multi_threaded = false;
  settings.show_output = true;
  const auto writer = make_run_writer(format, sink, settings);
  RunTally tally;
  EXPECT_TRUE(testing::drive_run(
      *writer, tally,
      {completed(kTest, Outcome::kOk, "said hi", "", std::chrono::milliseconds(1))}));
  return sink.text();
}

std::string listing_text(Format format) {
  // The sink is made with color=true here too, so the plain text expected of a listing cannot be
  // put down to the sink.
  MemorySink sink(/*color=*/true);
  const auto writer = make_listing_writer(format, sink);
  EXPECT_TRUE(writer->begin_listing());
  EXPECT_TRUE(writer->list_entry(kTest, "test"));
  // One test, no benchmarks, none ignored. The pretty form prints the first two counts, json adds
  // a total, and terse prints no closing line.
  EXPECT_TRUE(writer->end_listing(ListTally{1, 0, 0}));
  return sink.text();
}

// Each format gets its own writer with the run's settings (colour, times,
// the single-threaded prefix, show_output), and a listing with every setting
// off, junit listing in the pretty form.
TEST(Formats, EachFormatHasItsRunAndListingWriter) {
  // Shared by the pretty and junit rows, since both list through the same writer.
  const std::string pretty_listing = "a_test: test\n\n1 test, 0 benchmarks\n";
  struct Case {
    Format format;
    std::string run;
    std::string listing;
  };
  // Pretty and terse print the captured "said hi" in a section after the results, while json and
  // junit put it in the test's own record. The 1 ms is the test's time; the suite's elapsed time
  // shows as 0.
  const Case cases[] = {
      {Format::kPretty,
       "\nrunning 1 test\ntest a_test ... <fg2>ok<reset> <0.001s>\n"
       "\nsuccesses:\n\n---- a_test stdout ----\nsaid hi\n\nsuccesses:\n    a_test\n"
       "\ntest result: <fg2>ok<reset>. 1 passed; 0 failed; 0 ignored; 0 measured; "
       "0 filtered out; finished in 0.00s\n\n",
       pretty_listing},
      {Format::kTerse,
       "\nrunning 1 test\n<fg2>.<reset>"
       "\nsuccesses:\n\n---- a_test stdout ----\nsaid hi\n\nsuccesses:\n    a_test\n"
       "\ntest result: <fg2>ok<reset>. 1 passed; 0 failed; 0 ignored; 0 measured; "
       "0 filtered out; finished in 0.00s\n\n",
       "a_test: test\n"},
      {Format::kJson,
       "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n"
       "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a_test\" }\n"
       "{ \"type\": \"test\", \"name\": \"a_test\", \"event\": \"ok\", \"exec_time\": 0.001, "
       "\"stdout\": \"said hi\" }\n"
       "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 1, \"failed\": 0, \"ignored\": 0, "
       "\"measured\": 0, \"filtered_out\": 0, \"exec_time\": 0 }\n",
       "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
       "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"a_test\", \"ignore\": false, "
       "\"ignore_message\": \"\", \"source_path\": \"\", \"start_line\": 0, \"start_col\": 0, "
       "\"end_line\": 0, \"end_col\": 0 }\n"
       "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 0, "
       "\"total\": 1, \"ignored\": 0 }\n"},
      {Format::kJunit,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite name=\"test\" "
       "package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" tests=\"1\" skipped=\"0\" >"
       "<testcase classname=\"integration\" name=\"a_test\" time=\"0.001\">"
       "<system-out><![CDATA[said hi]]></system-out></testcase>"
       "<system-out/><system-err/></testsuite></testsuites>\n",
       pretty_listing},
  };
  for (const Case& c : cases) {
    // Names the row by the format's number, as the two checks below would otherwise not say which
    // format failed.
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(run_text(c.format), c.run);
    EXPECT_EQ(listing_text(c.format), c.listing);
  }
}

// Every format's run writer finishes a report that a crash cuts short, and
// the table hands out the writer itself as the source of that ending: the
// ending the crash handler writes is the one the writer would write.
TEST(Formats, EachRunWriterIsItsOwnCrashEnding) {
  for (const Format format : {Format::kPretty, Format::kTerse, Format::kJson, Format::kJunit}) {
    MemorySink sink;
    const RunReport report = make_run_report(format, sink, {});
    ASSERT_NE(report.writer, nullptr);
    EXPECT_EQ(report.crash_ending, dynamic_cast<const CrashEndingSource*>(report.writer.get()))
        << static_cast<int>(format);
    EXPECT_NE(report.crash_ending, nullptr) << static_cast<int>(format);
  }
}

}  // namespace
}  // namespace runner
