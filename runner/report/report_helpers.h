// Pieces shared by the human-readable report formats (pretty and terse): the
// run header, the results sections, the summary line, and the number texts.
//
// Every function that writes does so with write_plain / write_colored, so each
// piece is flushed, and stops at the sink's first error, which it returns.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/sink.h"
#include "runner/report/writer.h"

namespace runner {

// Seconds with exactly three decimals: 42 ms gives "0.042". Rounded to the
// nearest millisecond, a time exactly halfway (n.5 ms) going up; a negative
// duration counts as zero.
std::string seconds_3(std::chrono::nanoseconds time);
// Seconds with exactly two decimals: 370 ms gives "0.37". Rounded to the
// nearest hundredth, halfway going up, as above.
std::string seconds_2(std::chrono::nanoseconds time);

// "1 {noun}" for a count of 1, else "{count} {noun}s" ("0 tests", "7 tests").
std::string plural_phrase(std::uint64_t count, std::string_view noun);

// A test's name as the human forms show it: unchanged when it is well-formed
// UTF-8 without control characters, as every ordinary name is; otherwise
// its debug rendering (in double quotes, with the escapes that failure
// notices give values), so that an escape sequence or a line break in a
// name never reaches the terminal raw, and bytes that are not UTF-8 show.
std::string display_name(std::string_view name);

// A listing line in the human forms: "{name}: {kind word}\n", the name as
// display_name shows it (as everywhere below).
IoStatus write_list_entry(Sink& sink, const TestDescriptor& desc, std::string_view kind_word);

// The run header: "\nrunning {count} test(s)\n", with " (shuffle seed: {seed})"
// before the newline for a shuffled run.
IoStatus write_run_header(Sink& sink, std::uint64_t count, std::optional<std::uint64_t> seed);

// The "test {name} has been running for over 60 seconds\n" notice.
IoStatus write_running_long(Sink& sink, const TestDescriptor& desc);

// A results section: "\n{title}:\n"; then, when any entry has captured
// output or a failure message, "\n" and a "---- {name} stdout ----\n{text}\n"
// block per such entry in list order, where text is the output followed by
// "note: {message}" when the entry has a message (decoded as UTF-8, invalid
// sequences replaced by U+FFFD); then "\n{title}:\n" again and the names,
// sorted by bytes, each on its own line indented by four spaces.
IoStatus write_results_section(Sink& sink, const std::vector<RunTally::Entry>& entries,
                               std::string_view title);

// What follows "ok" for a test that passed after failing (a flaky test):
// " (flaky: passed on attempt {attempt} of {max attempts})". Empty for any
// other result.
std::string flaky_note(const CompletedTest& test);

// The pieces of a results section, for a section kept ready ahead
// (kept_section.h): its heading "\n{title}:\n"; whether an entry has a
// block; an entry's block, after a "\n" when it is the section's first; a
// name's line.
std::string results_heading(std::string_view title);
bool has_result_block(const RunTally::Entry& entry);
IoStatus write_result_block(Sink& sink, const RunTally::Entry& entry, bool first);
std::string result_name_line(std::string_view name);

// The summary: "\ntest result: ", "ok" (green) or "FAILED" (red), the counts,
// "; {n} flaky" when a test passed after failing,
// "; finished in {seconds, 2 decimals}s" and "\n\n". The verdict is the
// tally's (RunTally::succeeded).
IoStatus write_summary(Sink& sink, const RunTally& tally, bool color_on);

}  // namespace runner
