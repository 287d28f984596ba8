/*
 * Builds the --help text from the option table and a fixed closing block. help_text writes the
 * usage line, then asks help_row for each listed option; help_row lays out the names and
 * placeholder in a left block and has fill_description wrap the description to the right of it.
 * The widths are counted in bytes, so the columns line up only for text with one byte per
 * character.
 */
#include "runner/help_text.h"

#include <vector>

namespace runner {
namespace {

constexpr std::size_t kDescriptionColumn = 24;
// With the 24 columns before it, a full description line ends at column 78.
constexpr std::size_t kDescriptionWidth = 54;

// Printed as it stands, without fill_description, which would collapse the indentation and drop
// the empty lines. Its line breaks are therefore kept by hand.
constexpr std::string_view kClosing =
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

// Compares directly because std::isspace depends on the locale and is undefined for negative char
// values.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The words are views into `line`, so they are valid only as long as the text behind it.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && is_space(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !is_space(line[pos])) ++pos;
    // Trailing white space leaves start at the end of the line; the check keeps that from adding
    // an empty word.
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

}  // namespace

std::string fill_description(std::string_view description, std::size_t width, std::size_t indent) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // `<=` allows one last pass at pos == size, for an empty text or one that ends in a line break.
  // It finds no words, and pos then becomes size + 1, which ends the loop before substr could
  // throw.
  while (pos <= description.size()) {
    std::size_t end = description.find('\n', pos);
    if (end == std::string_view::npos) end = description.size();
    std::string current;
    for (std::string_view word : split_words(description.substr(pos, end - pos))) {
      // The 1 is the joining space: two words of 4 need 9 characters. A word longer than `width`
      // is still placed when `current` is empty, so it overflows instead of looping or being cut.
      if (!current.empty() && current.size() + 1 + word.size() > width) {
        lines.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is emptied before it is filled
        // again.
        current.clear();
      }
      if (!current.empty()) current += ' ';
      current += word;
    }
    if (!current.empty()) lines.push_back(std::move(current));
    pos = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line gets no indent, as the caller has already brought the row to that column.
    if (i > 0) out += '\n' + std::string(indent, ' ');
    out += lines[i];
  }
  return out;
}

std::string help_row(const OptionSpec& spec) {
  std::string row = "    ";
  // Both branches bring a long name to column 9: four spaces and "-h, " take 8 characters, as do
  // the eight spaces of an option without a short name.
  if (spec.short_name != '\0') {
    row += '-';
    row += spec.short_name;
    row += spec.long_name.empty() ? " " : ", ";
  } else {
    row += "    ";
  }
  if (!spec.long_name.empty()) {
    row += "--";
    row += spec.long_name;
    row += ' ';
  }
  row += spec.placeholder;
  // A row of exactly 24 also breaks, since no space would be left before the description. "
  // --logfile PATH" has 22 characters and gets 2 spaces; "        --include-ignored " has 26 and
  // breaks.
  if (row.size() < kDescriptionColumn) {
    row.append(kDescriptionColumn - row.size(), ' ');
  } else {
    row += '\n' + std::string(kDescriptionColumn, ' ');
  }
  return row + fill_description(spec.description, kDescriptionWidth, kDescriptionColumn);
}

std::string help_text(std::string_view program) {
  std::string text = "Usage: " + std::string(program) + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  for (const OptionSpec& spec : option_table()) {
    if (spec.listed) text += help_row(spec) + '\n';
  }
  // After the last row's own line break, these leave two empty lines before the closing text.
  text += "\n\n";
  text += kClosing;
  return text;
}

}  // namespace runner
