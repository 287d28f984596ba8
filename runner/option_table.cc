/*
 * Holds the constant table of command-line options and the searches over it. Access by id is plain
 * indexing, so the row order has to equal the OptionId order, which a static_assert proves at
 * compile time. Searches by spelling scan the rows from the top and hand out pointers into the
 * table. The table has static storage and is never written, so those pointers and the span stay
 * valid for the whole process and need no lock.
 */
#include "runner/option_table.h"

#include <array>

namespace runner {
namespace {

// Adjacent literals join with nothing between them, so a piece that breaks off inside a sentence
// ends with its own space. The row using this text has an empty placeholder, so the option takes
// no value and the help has to say where the thresholds come from.
constexpr std::string_view kReportTimeHelp =
    "Show execution time of each test.\n"
    "\n"
    "The thresholds at which a time is shown as slow come from the settings "
    "TEST_RUNNER_TIME_UNIT, TEST_RUNNER_TIME_INTEGRATION and TEST_RUNNER_TIME_DOCTEST, "
    "one for each kind of test.\n"
    "\n"
    "Each setting holds the warn time and the critical time in milliseconds, "
    "separated by a comma: 500,2000 means a warn time of 0.5 seconds and a "
    "critical time of 2 seconds.\n"
    "\n"
    "Not available for --format=terse";

// The critical time itself already counts as excess, as TimeOptions::error_on_excess describes it:
// with 500,2000 a test of 2000 ms fails and one of 1999 ms does not.
constexpr std::string_view kEnsureTimeHelp =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "The thresholds come from the settings TEST_RUNNER_TIME_UNIT, "
    "TEST_RUNNER_TIME_INTEGRATION and TEST_RUNNER_TIME_DOCTEST, each holding the "
    "warn time and the critical time in milliseconds separated by a comma, as in "
    "500,2000.\n"
    "\n"
    "The critical time is the limit that a test should not exceed; a test that "
    "reaches it fails.\n"
    "\n"
    "Not available for --format=terse";

using Id = OptionId;

// Fields run id, letter, long name, placeholder, description, listed, repeatable. A placeholder is
// more than help text: takes_value() is true exactly when it is non-empty. Surplus rows do not
// compile. A forgotten row leaves the last element value-initialized, so position 23 holds id 0
// and the static_assert below rejects it.
constexpr std::array<OptionSpec, kOptionCount> kTable = {{
    {Id::kIncludeIgnored, '\0', "include-ignored", "", "Run ignored and not ignored tests", true,
     false},
    {Id::kIgnored, '\0', "ignored", "", "Run only ignored tests", true, false},
    {Id::kForceRunInProcess, '\0', "force-run-in-process", "",
     "Forces tests to run in-process when the program is built to end the process at a "
     "failure instead of recovering from it",
     true, false},
    {Id::kExcludeShouldPanic, '\0', "exclude-should-panic", "",
     "Excludes tests whose definition expects them to fail", true, false},
    {Id::kTest, '\0', "test", "", "Run tests and not benchmarks", true, false},
    {Id::kBench, '\0', "bench", "", "Run benchmarks instead of tests", true, false},
    {Id::kList, '\0', "list", "", "List all tests and benchmarks", true, false},
    {Id::kFailFast, '\0', "fail-fast", "", "Don't start new tests after the first failure", true,
     false},
    {Id::kHelp, 'h', "help", "", "Display this message", true, false},
    {Id::kLogfile, '\0', "logfile", "PATH", "Write logs to the specified file (deprecated)", true,
     false},
    {Id::kNoCapture, '\0', "no-capture", "",
     "don't capture stdout/stderr of each task, allow printing directly", true, false},
    {Id::kNoCaptureAlias, '\0', "nocapture", "", "", false, false},
    {Id::kTestThreads, '\0', "test-threads", "n_threads",
     "Number of threads used for running tests in parallel", true, false},
    {Id::kSkip, '\0', "skip", "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)", true, true},
    {Id::kQuiet, 'q', "quiet", "",
     "Display one character per test instead of one line. Alias to --format=terse", true, false},
    {Id::kExact, '\0', "exact", "", "Exactly match filters rather than by substring", true, false},
    {Id::kColor, '\0', "color", "auto|always|never",
     "Configure coloring of output:\n"
     "            auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "            always = always colorize output;\n"
     "            never  = never colorize output;",
     true, false},
    {Id::kFormat, '\0', "format", "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "            pretty = Print verbose output;\n"
     "            terse  = Display one character per test;\n"
     "            json   = Output a json document;\n"
     "            junit  = Output a JUnit document",
     true, false},
    {Id::kShowOutput, '\0', "show-output", "", "Show captured stdout of successful tests", true,
     false},
    {Id::kUnstable, 'X', "", "unstable",
     "Enable unstable flags and formats. Accepted value:\n"
     "            unstable = Allow use of experimental features",
     true, false},
    {Id::kReportTime, '\0', "report-time", "", kReportTimeHelp, true, false},
    {Id::kEnsureTime, '\0', "ensure-time", "", kEnsureTimeHelp, true, false},
    {Id::kShuffle, '\0', "shuffle", "", "Run tests in random order", true, false},
    {Id::kShuffleSeed, '\0', "shuffle-seed", "SEED",
     "Run tests in random order; seed the random number generator with SEED", true, false},
}};

// The table is indexed by id; a misplaced row would silently mix options up.
constexpr bool ids_match_positions() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    // With the kTest and kBench rows swapped, position 4 would hold id 5 and the build would stop
    // here; otherwise option_spec(OptionId::kTest) would return the row of --bench.
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(ids_match_positions(), "option table rows must follow OptionId order");

}  // namespace

std::span<const OptionSpec> option_table() { return kTable; }

const OptionSpec* find_long_option(std::string_view name) {
  // The kUnstable row has an empty long name, so without this test an empty `name` would find -X.
  if (name.empty()) return nullptr;
  for (const OptionSpec& spec : kTable) {
    // The whole name must match, with no prefixes: "no-capture" gives row 10, "nocapture" the
    // separate row 11. `spec` is a reference, so the address is that of the table's row and not of
    // a loop copy.
    if (spec.long_name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* find_short_option(char letter) {
  // '\0' marks a row without a letter; unchecked, it would match the first row, --include-ignored.
  if (letter == '\0') return nullptr;
  for (const OptionSpec& spec : kTable) {
    // Case counts: 'X' finds kUnstable, while 'x' finds nothing and ends in null.
    if (spec.short_name == letter) return &spec;
  }
  return nullptr;
}

}  // namespace runner
