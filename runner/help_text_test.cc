/*
 * Pins the help output at three levels: the whole text against a golden copy, single rows from
 * help_row, and the wrapping done by fill_description. The golden and row tests read the real
 * option table, so a changed option or description shows up there, while the FillDescription test
 * uses made-up strings and depends on the wrapping rules alone. The last test cuts the option
 * block out of the finished text and measures each of its lines.
 */
#include "runner/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

// The whole help of the suite's executable, reviewed line by line once.
constexpr std::string_view kGolden =
    "Usage: primer_first_run [OPTIONS] [FILTERS...]\n"
    "\n"
    "Options:\n"
    "        --include-ignored \n"
    "                        Run ignored and not ignored tests\n"
    "        --ignored       Run only ignored tests\n"
    "        --force-run-in-process \n"
    "                        Forces tests to run in-process when the program is\n"
    "                        built to end the process at a failure instead of\n"
    "                        recovering from it\n"
    "        --exclude-should-panic \n"
    "                        Excludes tests whose definition expects them to fail\n"
    "        --test          Run tests and not benchmarks\n"
    "        --bench         Run benchmarks instead of tests\n"
    "        --list          List all tests and benchmarks\n"
    "        --fail-fast     Don't start new tests after the first failure\n"
    "    -h, --help          Display this message\n"
    "        --logfile PATH  Write logs to the specified file (deprecated)\n"
    "        --no-capture    don't capture stdout/stderr of each task, allow\n"
    "                        printing directly\n"
    "        --test-threads n_threads\n"
    "                        Number of threads used for running tests in parallel\n"
    "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
    "                        be used multiple times)\n"
    "    -q, --quiet         Display one character per test instead of one line.\n"
    "                        Alias to --format=terse\n"
    "        --exact         Exactly match filters rather than by substring\n"
    "        --color auto|always|never\n"
    "                        Configure coloring of output:\n"
    "                        auto = colorize if stdout is a tty and tests are run\n"
    "                        on serially (default);\n"
    "                        always = always colorize output;\n"
    "                        never = never colorize output;\n"
    "        --format pretty|terse|json|junit\n"
    "                        Configure formatting of output:\n"
    "                        pretty = Print verbose output;\n"
    "                        terse = Display one character per test;\n"
    "                        json = Output a json document;\n"
    "                        junit = Output a JUnit document\n"
    "        --show-output   Show captured stdout of successful tests\n"
    "    -X unstable         Enable unstable flags and formats. Accepted value:\n"
    "                        unstable = Allow use of experimental features\n"
    "        --report-time   Show execution time of each test.\n"
    "                        The thresholds at which a time is shown as slow come\n"
    "                        from the settings TEST_RUNNER_TIME_UNIT,\n"
    "                        TEST_RUNNER_TIME_INTEGRATION and\n"
    "                        TEST_RUNNER_TIME_DOCTEST, one for each kind of test.\n"
    "                        Each setting holds the warn time and the critical time\n"
    "                        in milliseconds, separated by a comma: 500,2000 means\n"
    "                        a warn time of 0.5 seconds and a critical time of 2\n"
    "                        seconds.\n"
    "                        Not available for --format=terse\n"
    "        --ensure-time   Treat excess of the test execution time limit as\n"
    "                        error.\n"
    "                        The thresholds come from the settings\n"
    "                        TEST_RUNNER_TIME_UNIT, TEST_RUNNER_TIME_INTEGRATION\n"
    "                        and TEST_RUNNER_TIME_DOCTEST, each holding the warn\n"
    "                        time and the critical time in milliseconds separated\n"
    "                        by a comma, as in 500,2000.\n"
    "                        The critical time is the limit that a test should not\n"
    "                        exceed; a test that reaches it fails.\n"
    "                        Not available for --format=terse\n"
    "        --shuffle       Run tests in random order\n"
    "        --shuffle-seed SEED\n"
    "                        Run tests in random order; seed the random number\n"
    "                        generator with SEED\n"
    "\n"
    "\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    RUNNER_TEST(name)  - Defines a function without arguments that is run\n"
    "                         as a test.\n"
    "    RUNNER_BENCH(name) - Defines a function that takes one argument, the\n"
    "                         benchmark handle (runner::Bencher&), run as a\n"
    "                         benchmark.\n"
    "    .should_fail       - In the options of RUNNER_TEST_WITH: the test passes\n"
    "                         only if it ends with a failure; with .expected_text\n"
    "                         the failure's message must contain that text.\n"
    "    .ignored           - In the options of RUNNER_TEST_WITH: the test is\n"
    "                         skipped in normal runs and run with --ignored or\n"
    "                         --include-ignored.\n";

// Compares byte for byte, including the space left at the end of rows such as "--include-ignored
// ". A change to the option table, its order, the column widths or the closing text therefore
// needs the same change in kGolden. The program name here must stay the one in the golden usage
// line.
TEST(HelpText, MatchesGolden) { EXPECT_EQ(help_text("primer_first_run"), kGolden); }

// The name is put into the usage line as given, so even "..." comes out unchanged. The other two
// checks cover the ends of the output: the text closes with a line break, and an unlisted option
// leaves no trace.
TEST(HelpText, UsageLineNamesTheProgram) {
  const std::string text = help_text("...");
  // substr takes the text up to the first line break and leaves the break itself out.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: ... [OPTIONS] [FILTERS...]");
  EXPECT_EQ(text.back(), '\n');
  // The hidden alias is accepted but never shown.
  EXPECT_EQ(text.find("--nocapture"), std::string::npos);
}

// One case for each shape of row. The names of --color with its placeholder take 8 + 7 + 1 + 17 =
// 33 characters, so the description starts on a new line. In that description the line for auto
// reaches 52 characters at "run"; " on" would make it 55, one more than the width of 54, so "on
// serially (default);" wraps.
TEST(HelpRow, LayoutOfNamesAndPlaceholders) {
  // `row` has no final line break, because help_row leaves that to help_text.
  struct Case {
    OptionId id;
    std::string_view row;
  } const cases[] = {
      // Too long for the 24-column block: the trailing space stays, then a break.
      {OptionId::kIncludeIgnored,
       "        --include-ignored \n                        Run ignored and not ignored tests"},
      // 22 characters of names: padded with 2 spaces.
      {OptionId::kLogfile, "        --logfile PATH  Write logs to the specified file (deprecated)"},
      {OptionId::kHelp, "    -h, --help          Display this message"},
      // Short name only: the letter, one space, then the placeholder.
      {OptionId::kUnstable,
       "    -X unstable         Enable unstable flags and formats. Accepted value:\n"
       "                        unstable = Allow use of experimental features"},
      // A multi-line description: each line filled on its own, spaces collapsed.
      {OptionId::kColor,
       "        --color auto|always|never\n"
       "                        Configure coloring of output:\n"
       "                        auto = colorize if stdout is a tty and tests are run\n"
       "                        on serially (default);\n"
       "                        always = always colorize output;\n"
       "                        never = never colorize output;"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that differs.
  for (const Case& c : cases) EXPECT_EQ(help_row(option_spec(c.id)), c.row);
}

// The long word case, traced at width 5: "a" is held, adding ten x would need 1 + 1 + 10 = 12, so
// "a" is closed and the x word starts an empty line, where no width check applies; "b" again does
// not fit and starts the third line. The trimmed case takes four passes, "  one", an empty line,
// the line with two words, and the empty rest after the final line break, but only two of them
// hold words and give output.
TEST(FillDescription, GreedyFillAtWidth) {
  // 54 characters exactly fit; one more word moves to the next line.
  const std::string fits(54, 'a');
  // A single line gets no indent, so the result equals the input although `indent` is 2.
  EXPECT_EQ(fill_description(fits, 54, 2), fits);
  // 4 + 1 + 4 is exactly 9, so two words share the first line; the third would need 14. The
  // continuation line carries the indent of 2.
  EXPECT_EQ(fill_description("aaaa bbbb cccc", 9, 2), "aaaa bbbb\n  cccc");
  // One less than the 9 that two words need, so each word gets its own line; with an indent of 0
  // nothing follows the breaks.
  EXPECT_EQ(fill_description("aaaa bbbb cccc", 8, 0), "aaaa\nbbbb\ncccc");
  // A word longer than the width stands alone rather than being cut.
  EXPECT_EQ(fill_description("a " + std::string(10, 'x') + " b", 5, 1),
            "a\n " + std::string(10, 'x') + "\n b");
  // Trimmed; empty lines and runs of white space vanish.
  EXPECT_EQ(fill_description("  one\n\n\t two   three \n", 54, 3), "one\n   two three");
  // The loop still makes one pass for the empty text, finds no word and adds no line, so neither a
  // break nor an indent is written.
  EXPECT_EQ(fill_description("", 54, 3), "");
}

// Guards against a description word longer than 54 characters, which fill_description would leave
// uncut, and against names and placeholders that run past column 78 on their own.
TEST(HelpText, NoDescriptionLineExceedsTheWidth) {
  // The usage line is measured too, so the program name is kept short: with "p" that line has 31
  // characters.
  const std::string text = help_text("p");
  // Cuts at the two empty lines before the closing text, which has its own line lengths. Three
  // breaks in a row cannot come from a description, since fill_description drops empty lines.
  const std::string options = text.substr(0, text.find("\n\n\n"));
  std::size_t pos = 0;
  while (pos < options.size()) {
    std::size_t end = options.find('\n', pos);
    // The cut removed the last row's line break, so the final search finds nothing. Without this,
    // end + 1 would wrap round from npos to 0 and the loop would start over without end.
    if (end == std::string::npos) end = options.size();
    const std::string line = options.substr(pos, end - pos);
    // Descriptions start at column 25 and hold at most 54 characters.
    EXPECT_LE(line.size(), 24u + 54u) << line;
    // Steps over the line break; after the last line this is size + 1, which ends the loop.
    pos = end + 1;
  }
}

}  // namespace
}  // namespace runner
