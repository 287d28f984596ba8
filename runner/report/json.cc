/*
 * Renders a run or a listing as JSON objects, one to a line. Each reporting method builds its
 * complete line, newline included, and passes it to write_line, whose status it returns. Names,
 * messages and test output go through the quoting helpers, which decode ill-formed UTF-8 before
 * escaping it. The suite's opening line comes from begin_run or begin_listing and its closing
 * totals from end_run or end_listing, so callers keep that order.
 */
#include "runner/report/json.h"

#include <string>

#include "platform/utf8.h"
#include "runner/report/duration.h"
#include "runner/report/escape.h"

namespace runner {
namespace {

// Appends a quoted JSON string for text that may hold ill-formed UTF-8,
// with room reserved for `then` more bytes after it. Valid text, a test's
// output above all, is escaped straight into `line`: its one copy is the
// line's, which grows once.
void append_quoted(std::string& line, std::string_view bytes, std::size_t then = 0) {
  // Declared outside the branch because `bytes` may go on to view it until the end of the
  // function.
  std::string decoded;
  if (!platform::is_valid_utf8(bytes)) {
    decoded = platform::decode_utf8_lossy(bytes);
    bytes = decoded;
  }
  // The 2 is for the quotes. For `say "hi"`, 8 bytes that escape to 10, this makes room for 12
  // more bytes plus `then`.
  line.reserve(line.size() + json_escaped_size(bytes) + 2 + then);
  line += '"';
  append_json_escaped(line, bytes);
  line += '"';
}

std::string quoted(std::string_view bytes) {
  std::string text;
  append_quoted(text, bytes);
  return text;
}

const char* bool_text(bool value) { return value ? "true" : "false"; }

// The type and event words of a result line.
struct ResultWords {
  const char* type;
  const char* event;
};

// The three failing kinds share one pair of words here; test_finished tells them apart by the
// message or reason it adds. A benchmark that finished reports "ok" under its own type.
ResultWords result_words(Outcome::Kind kind) {
  switch (kind) {
    case Outcome::kOk:
      return {"test", "ok"};
    case Outcome::kIgnored:
      return {"test", "ignored"};
    case Outcome::kBench:
      return {"bench", "ok"};
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
    case Outcome::kTimeFailed:
      break;
  }
  return {"test", "failed"};
}

}  // namespace

IoStatus JsonWriter::write_line(const std::string& line) { return write_plain(sink_, line); }

// Leaves this writer and its sink untouched: a temporary writer of the same type prints into
// `ending`, so the ending has the form of ordinary lines. show_output is carried over because it
// decides whether a passing test's output appears.
void JsonWriter::render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                     Ending& ending) const {
  EndingSink sink(ending);
  JsonWriter what_if(sink, WriterSettings{.show_output = show_output_});
  render_what_if(what_if, crashed, tally);
}

IoStatus JsonWriter::begin_listing() {
  return write_line("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

// `kind_word` goes in without escaping, so it must be a plain word such as "test". All fields are
// present in each entry: a test without an ignore message gets an empty string.
IoStatus JsonWriter::list_entry(const TestDescriptor& desc, std::string_view kind_word) {
  std::string line = "{ \"type\": \"";
  line += kind_word;
  line += "\", \"event\": \"discovered\", \"name\": " + quoted(desc.name);
  line += ", \"ignore\": ";
  line += bool_text(desc.ignored);
  line += ", \"ignore_message\": " + quoted(desc.ignore_message.value_or(""));
  line += ", \"source_path\": " + quoted(desc.source_file);
  line += ", \"start_line\": " + std::to_string(desc.start_line);
  line += ", \"start_col\": " + std::to_string(desc.start_col);
  line += ", \"end_line\": " + std::to_string(desc.end_line);
  line += ", \"end_col\": " + std::to_string(desc.end_col) + " }\n";
  return write_line(line);
}

// The total is tests plus benchmarks; ignored entries are reported beside it and not added to it.
IoStatus JsonWriter::end_listing(const ListTally& tally) {
  return write_line(
      "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": " + std::to_string(tally.tests) +
      ", \"benchmarks\": " + std::to_string(tally.benchmarks) +
      ", \"total\": " + std::to_string(tally.tests + tally.benchmarks) +
      ", \"ignored\": " + std::to_string(tally.ignored) + " }\n");
}

IoStatus JsonWriter::begin_run(std::uint64_t test_count,
                               std::optional<std::uint64_t> shuffle_seed) {
  std::string line = "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": " +
                     std::to_string(test_count);
  // Left out altogether when there is no seed, so its presence tells a reader that the order was
  // shuffled.
  if (shuffle_seed) line += ", \"shuffle_seed\": " + std::to_string(*shuffle_seed);
  return write_line(line + " }\n");
}

IoStatus JsonWriter::test_started(const TestDescriptor& desc) {
  return write_line("{ \"type\": \"test\", \"event\": \"started\", \"name\": " + quoted(desc.name) +
                    " }\n");
}

IoStatus JsonWriter::test_running_long(const TestDescriptor& desc) {
  return write_line("{ \"type\": \"test\", \"event\": \"timeout\", \"name\": " + quoted(desc.name) +
                    " }\n");
}

// Builds the line in two parts, the fields before the output and the tail after it, and joins them
// last. Optional fields are left out when they have nothing to say, so a plain passing test
// without a time has just type, name and event.
IoStatus JsonWriter::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  const Outcome& outcome = test.outcome;
  const auto words = result_words(outcome.kind);
  std::string line = "{ \"type\": \"";
  line += words.type;
  line += "\", \"name\": " + quoted(test.desc->name) + ", \"event\": \"";
  line += words.event;
  line += "\"";
  if (test.exec_time) line += ", \"exec_time\": " + format_duration(*test.exec_time);
  // A test run again: how many attempts it took, and whether it passed on one.
  if (!test.failed_attempts.empty()) {
    line += ", \"attempts\": " + std::to_string(test.attempt());
    if (test.flaky()) line += ", \"flaky\": true";
  }
  // What follows the output goes first into a line of its own, so that the
  // output is copied once, into a line that has room for all of it.
  std::string tail;
  // At most one explanatory field is added, chosen by kind. A plain kFailed gets none, and an
  // ignored test gets one only if it has a reason.
  switch (outcome.kind) {
    case Outcome::kFailedMsg:
    case Outcome::kBench:
      tail += ", \"message\": " + quoted(outcome.message);
      break;
    case Outcome::kTimeFailed:
      tail += ", \"reason\": \"time limit exceeded\"";
      break;
    case Outcome::kIgnored:
      if (const auto reason = ignore_reason(test)) tail += ", \"message\": " + quoted(*reason);
      break;
    case Outcome::kOk:
    case Outcome::kFailed:
      break;
  }
  tail += " }\n";
  // show_output matters only for tests and benchmarks that passed; any other result carries its
  // output whenever there is some. Empty output adds no field in either case.
  const bool passed = outcome.kind == Outcome::kOk || outcome.kind == Outcome::kBench;
  if (!test.stdout_bytes.empty() && (!passed || show_output_)) {
    line += ", \"stdout\": ";
    // Passing the tail's size lets the one reservation cover the append below as well.
    append_quoted(line, test.stdout_bytes, tail.size());
  }
  line += tail;
  return write_line(line);
}

// The event word comes from the tally's own verdict, not from the failed count printed here. The
// flaky count appears only when it is not zero, so a run without flaky tests keeps the shorter
// line.
IoStatus JsonWriter::end_run(const RunTally& tally) {
  return write_line(std::string("{ \"type\": \"suite\", \"event\": \"") +
                    (tally.succeeded() ? "ok" : "failed") + "\", \"passed\": " +
                    std::to_string(tally.passed) + ", \"failed\": " + std::to_string(tally.failed) +
                    ", \"ignored\": " + std::to_string(tally.ignored) +
                    ", \"measured\": " + std::to_string(tally.measured) +
                    ", \"filtered_out\": " + std::to_string(tally.filtered_out) +
                    (tally.flaky != 0 ? ", \"flaky\": " + std::to_string(tally.flaky) : "") +
                    ", \"exec_time\": " + format_duration(tally.elapsed) + " }\n");
}

}  // namespace runner
