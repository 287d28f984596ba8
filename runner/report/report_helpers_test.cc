/*
 * Checks the report texts byte for byte. The string builders are compared directly; the writers
 * run against a MemorySink, whose recorded text is compared as one string, with colour changes
 * showing as markers such as <fg2> and <reset>. The last test makes the sink fail at successive
 * calls to see that writing stops there.
 */
#include "runner/report/report_helpers.h"

#include <gtest/gtest.h>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using testing::make_desc;

struct SecondsCase {
  nanoseconds time;
  const char* three;
  const char* two;
};

// Both functions round the original nanoseconds, not each other's result: 4,999,999 ns is "0.005"
// with three decimals but "0.00" with two, where rounding 0.005 again would give "0.01".
TEST(ReportHelpers, SecondsHaveFixedDecimalsAndRoundHalfUp) {
  const SecondsCase cases[] = {
      {nanoseconds(0), "0.000", "0.00"},
      {milliseconds(1), "0.001", "0.00"},
      {milliseconds(42), "0.042", "0.04"},
      {milliseconds(370), "0.370", "0.37"},
      {nanoseconds(499'999), "0.000", "0.00"},
      {nanoseconds(500'000), "0.001", "0.00"},  // halfway to the next millisecond
      {nanoseconds(4'999'999), "0.005", "0.00"},
      {nanoseconds(5'000'000), "0.005", "0.01"},    // halfway to the next hundredth
      {nanoseconds(999'500'000), "1.000", "1.00"},  // carries into the whole seconds
      {milliseconds(125'999), "125.999", "126.00"},
      {nanoseconds(-5), "0.000", "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seconds_3(c.time), c.three) << c.time.count() << "ns";
    EXPECT_EQ(seconds_2(c.time), c.two) << c.time.count() << "ns";
  }
}

TEST(ReportHelpers, PluralPhrase) {
  EXPECT_EQ(plural_phrase(0, "test"), "0 tests");
  EXPECT_EQ(plural_phrase(1, "test"), "1 test");
  EXPECT_EQ(plural_phrase(7, "benchmark"), "7 benchmarks");
}

// Ordinary names, Unicode and punctuation included, show as they are; a
// control character (C0, DEL, C1) or bytes that are not UTF-8 anywhere make
// the whole name show quoted and escaped.
TEST(ReportHelpers, DisplayNameEscapesOnlyWhatATerminalWouldActOn) {
  // The name holding a NUL is given its length, 10, because a string_view made from a plain
  // literal stops at the first NUL. C2 9B is well-formed UTF-8 for U+009B, so the control range
  // catches it, while the lone FF byte is caught as ill-formed.
  const struct {
    std::string_view name, shown;
  } cases[] = {
      {"first_install_emits_primer", "first_install_emits_primer"},
      {"Suite/Case.name/0", "Suite/Case.name/0"},
      {"caf\xC3\xA9 \"quoted\" back\\slash", "caf\xC3\xA9 \"quoted\" back\\slash"},
      {"esc_\x1b[31m", "\"esc_\\u{1b}[31m\""},
      {"line\nbreak", "\"line\\nbreak\""},
      {"tab\there", "\"tab\\there\""},
      {std::string_view("nul\0inside", 10), "\"nul\\0inside\""},
      {"del\x7f", "\"del\\u{7f}\""},
      {"c1_\xC2\x9B", "\"c1_\\u{9b}\""},
      {"bytes_\xff", "\"bytes_\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(display_name(c.name), c.shown) << c.name;
}

// The seed is the largest unsigned 64-bit value, which would print as -1 if it passed through a
// signed type.
TEST(ReportHelpers, RunHeaderSingularPluralAndSeed) {
  MemorySink sink;
  ASSERT_TRUE(write_run_header(sink, 1, std::nullopt));
  ASSERT_TRUE(write_run_header(sink, 0, std::nullopt));
  ASSERT_TRUE(write_run_header(sink, 3, 18446744073709551615u));
  EXPECT_EQ(sink.text(),
            "\nrunning 1 test\n"
            "\nrunning 0 tests\n"
            "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n");
  EXPECT_FALSE(sink.unflushed());
}

// An entry without output or message still has its name listed; the second heading then follows
// the first directly.
TEST(ResultsSection, EmptyOutputGivesNoBlock) {
  const TestDescriptor a = make_desc("only_failure");
  MemorySink sink;
  ASSERT_TRUE(write_results_section(sink, {{&a, ""}}, "failures"));
  EXPECT_EQ(sink.text(), "\nfailures:\n\nfailures:\n    only_failure\n");
}

// alpha has no output, so it gets no block yet appears among the names. The accented name starts
// with byte C3, above 'z' at 7A, so it sorts last; compared as signed characters it would come
// first.
TEST(ResultsSection, BlocksKeepArrivalOrderNamesSortByBytes) {
  // Arrival order: zeta, \xC3\xA9clair (a byte above ASCII), alpha, beta.
  const TestDescriptor zeta = make_desc("zeta");
  // The literal is split because a hex escape takes every hex digit that follows: the c of "clair"
  // would otherwise join \xA9.
  const TestDescriptor eclair = make_desc(
      "\xC3\xA9"
      "clair");
  const TestDescriptor alpha = make_desc("alpha");
  const TestDescriptor beta = make_desc("beta");
  MemorySink sink;
  ASSERT_TRUE(write_results_section(
      sink, {{&zeta, "z out\n"}, {&eclair, "bad \xFF byte"}, {&alpha, ""}, {&beta, "b out\n"}},
      "failures"));
  EXPECT_EQ(sink.text(),
            "\nfailures:\n"
            "\n"
            "---- zeta stdout ----\nz out\n\n"
            "---- \xC3\xA9"
            "clair stdout ----\nbad \xEF\xBF\xBD byte\n"
            "---- beta stdout ----\nb out\n\n"
            "\nfailures:\n"
            "    alpha\n"
            "    beta\n"
            "    zeta\n"
            "    \xC3\xA9"
            "clair\n");
  EXPECT_FALSE(sink.unflushed());
}

// A failure message follows the output as a note, in the block of that
// test: also alone, and after output that breaks off inside a character.
TEST(ResultsSection, FailureMessageIsANoteAfterTheOutput) {
  const TestDescriptor alone = make_desc("alone");
  const TestDescriptor cut = make_desc("cut");
  const TestDescriptor plain = make_desc("plain");
  MemorySink sink;
  // E2 82 is the start of a three-byte character. The n of "note" cannot continue it, so the cut
  // piece becomes one U+FFFD and the note follows on the same line.
  ASSERT_TRUE(write_results_section(sink,
                                    {{&alone, "", "panicked after reporting success"},
                                     {&cut, "half \xE2\x82", "why \xFF"},
                                     {&plain, "out\n", std::nullopt}},
                                    "failures"));
  EXPECT_EQ(sink.text(),
            "\nfailures:\n"
            "\n"
            "---- alone stdout ----\nnote: panicked after reporting success\n"
            "---- cut stdout ----\nhalf \xEF\xBF\xBDnote: why \xEF\xBF\xBD\n"
            "---- plain stdout ----\nout\n\n"
            "\nfailures:\n    alone\n    cut\n    plain\n");
  EXPECT_FALSE(sink.unflushed());
}

// With no flaky tests the summary leaves that count out. 3 ms rounds down to 0.00, while 12,345 ms
// lies exactly halfway and goes up to 12.35.
TEST(Summary, OkAndFailedWithColours) {
  RunTally tally;
  tally.passed = 2;
  tally.filtered_out = 7;
  tally.elapsed = milliseconds(3);
  MemorySink sink(/*color=*/true);
  ASSERT_TRUE(write_summary(sink, tally, /*color_on=*/true));
  EXPECT_EQ(sink.text(),
            "\ntest result: <fg2>ok<reset>. 2 passed; 0 failed; 0 ignored; 0 measured; "
            "7 filtered out; finished in 0.00s\n\n");

  sink.clear();
  tally.failed = 1;
  tally.ignored = 3;
  tally.measured = 4;
  tally.elapsed = milliseconds(12'345);
  ASSERT_TRUE(write_summary(sink, tally, /*color_on=*/true));
  EXPECT_EQ(sink.text(),
            "\ntest result: <fg1>FAILED<reset>. 2 passed; 1 failed; 3 ignored; 4 measured; "
            "7 filtered out; finished in 12.35s\n\n");
}

// Each pass lets the sink accept one more call before failing, which moves the error through the
// steps of the summary. A pass that never reaches its failure point must succeed.
TEST(Summary, StopsAtTheFirstError) {
  RunTally tally;
  for (std::size_t ok_calls = 0; ok_calls < 12; ++ok_calls) {
    MemorySink sink(/*color=*/true);
    sink.fail_after(ok_calls);
    const IoStatus status = write_summary(sink, tally, true);
    if (!sink.failed()) {
      EXPECT_TRUE(status.ok());
      continue;
    }
    ASSERT_FALSE(status.ok()) << ok_calls;
    EXPECT_EQ(status.error().render(), MemorySink::failure().render());
    EXPECT_EQ(sink.calls_after_failure(), 0u) << ok_calls;
  }
}

}  // namespace
}  // namespace runner
