/*
 * Collects the outcome of each test as the runner reports it and writes the whole run as one JSON
 * document at the end. The runner's events drive it: begin_run and test_started note the times,
 * test_finished turns an outcome into an entry, and end_run renders the entries and writes the
 * file. Nothing reaches the disk before end_run. An entry counts as failed when its list of
 * failures is not empty, so test_finished must give a failed test at least one text. Rendering
 * sorts the entries, groups them by suite and builds the text from nested strings.
 */
#include "gtest/src/json_report.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/file.h"
#include "platform/utf8.h"
#include "runner/report/escape.h"
#include "runner/report/junit_file.h"
#include "runner/result.h"

namespace testing {
namespace internal {
namespace {

using Clock = std::chrono::system_clock;

// Bytes that are not valid UTF-8 are replaced before escaping, since test output and messages can
// hold arbitrary bytes and JSON text must be Unicode.
std::string quoted(std::string_view text) {
  return "\"" + runner::json_escape(platform::decode_utf8_lossy(text)) + "\"";
}

// GoogleTest's durations: whole milliseconds as seconds, "0s", "0.007s".
std::string duration(std::chrono::nanoseconds time) {
  // The cast cuts off the rest: 7.9 ms becomes 7 and prints as "0.007s", and anything under a
  // millisecond prints as "0s".
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  std::ostringstream out;
  out << static_cast<double>(millis) * 1e-3 << "s";
  return out.str();
}

std::string timestamp(Clock::time_point when) { return runner::junit_timestamp(when) + "Z"; }

// Appends `"key": value` at `indent`, after a comma unless it is the first.
class Members {
 public:
  // Keeps a reference to the caller's string, which must outlive this object. The caller writes
  // the braces around the members.
  Members(std::string& out, int indent) : out_(out), indent_(indent, ' ') {}
  // The value goes in as it is, so it must already be JSON: a number, a finished array or the
  // result of quoted. Key and value are appended in one go, so a nested array has to be built in a
  // string of its own first.
  void add(std::string_view key, const std::string& value) {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    out_ += indent_;
    out_ += quoted(key);
    out_ += ": ";
    out_ += value;
  }

 private:
  std::string& out_;
  std::string indent_;
  bool first_ = true;
};

// "N check(s) failed:" as runner::failed_checks_message words it.
bool is_failed_checks_line(std::string_view line) {
  // Finds the end of the leading count. A result of 0 means there is no count, and npos means the
  // line is empty or holds nothing but digits.
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return false;
  line.remove_prefix(digits);
  return line == " check failed:" || line == " checks failed:";
}

// The failure notice the test printed when it failed ("thread 'NAME' (TID)
// panicked at FILE:LINE:COL:", then its message), without its heading and
// its closing note; none when it printed none.
std::optional<std::string> printed_notice(std::string_view output, std::string_view name) {
  // The closing quote is part of the search text, so the notice of a test "A.Bc" is not taken for
  // that of "A.B".
  const std::string head = "thread '" + std::string(name) + "'";
  for (std::size_t at = output.find(head); at != std::string_view::npos;
       at = output.find(head, at + 1)) {
    // The heading must start a line and hold " panicked at " on that same line; other mentions of
    // the name are passed over and the search goes on one byte later.
    if (at != 0 && output[at - 1] != '\n') continue;
    const std::size_t end = output.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    if (output.substr(at, end - at).find(" panicked at ") == std::string_view::npos) continue;
    std::string_view message = output.substr(end + 1);
    if (const std::size_t note = message.find("\nnote: "); note != std::string_view::npos) {
      message = message.substr(0, note);
    }
    while (message.ends_with('\n')) message.remove_suffix(1);
    return std::string(message);
  }
  return std::nullopt;
}

}  // namespace

// Splits a message into one text per failed check, with the position on a line of its own. "2
// checks failed:", "  a.cc:12: x" and "  b.cc:7: y" give "a.cc:12", line break, "x" and likewise
// for the second. The result holds at least one text.
std::vector<std::string> failures_from_message(const std::string& message) {
  std::vector<std::string> lines;
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < 2 || !is_failed_checks_line(lines.front())) return {message};
  std::vector<std::string> failures;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view entry = lines[i];
    // One line without the indent means the message is not a plain list, perhaps because a check's
    // text spans lines. The message is then kept whole rather than cut in the wrong places.
    if (!entry.starts_with("  ")) return {message};
    entry.remove_prefix(2);
    // "file:line: text": the first ":digits: " ends the position.
    std::size_t at = 0;
    std::size_t split = std::string_view::npos;
    while ((at = entry.find(':', at)) != std::string_view::npos) {
      const std::size_t end = entry.find_first_not_of("0123456789", at + 1);
      // At least one digit must stand between the colons, so in "C:/a.cc:12: x" the colon after
      // the drive letter is skipped and the one before 12 matches. split is then the colon after
      // the digits, and split + 2 below steps over ": ".
      if (end != std::string_view::npos && end > at + 1 && entry.substr(end).starts_with(": ")) {
        split = end;
        break;
      }
      ++at;
    }
    if (split == std::string_view::npos) {
      failures.emplace_back(entry);
    } else {
      failures.push_back(std::string(entry.substr(0, split)) + "\n" +
                         std::string(entry.substr(split + 2)));
    }
  }
  return failures;
}

JsonReport::JsonReport(std::string path, Describe describe)
    : path_(std::move(path)), describe_(std::move(describe)) {}

runner::IoStatus JsonReport::begin_run(std::uint64_t /*test_count*/,
                                       std::optional<std::uint64_t> /*shuffle_seed*/) {
  run_started_ = Clock::now();
  return {};
}

runner::IoStatus JsonReport::test_started(const runner::TestDescriptor& desc) {
  // Keyed by the descriptor's address, so test_finished must be given the same descriptor object
  // to find the time.
  starts_[&desc] = Clock::now();
  return {};
}

runner::IoStatus JsonReport::test_finished(const runner::CompletedTest& test,
                                           const runner::RunTally& /*before*/) {
  Entry entry;
  entry.facts = describe_(*test.desc);
  const runner::Outcome& outcome = test.outcome;
  // An ignored outcome has two meanings: a test marked ignored beforehand did not run at all,
  // while any other one started and skipped itself.
  if (outcome.kind == runner::Outcome::kIgnored) {
    (test.desc->ignored ? entry.not_run : entry.skipped) = true;
  }
  if (!entry.not_run) {
    const auto start = starts_.find(test.desc);
    // Falls back to the start of the run if no start was noted for this test.
    entry.started = start != starts_.end() ? start->second : run_started_;
    entry.time = test.run_time;
  }
  if (outcome.is_failure()) {
    // The sources go from the most exact to the least: the failures recorded for the test, then
    // the time limit, the outcome's message, the notice found in its output, and last a fixed
    // text. The fixed text keeps the list from staying empty, which would report the test as
    // passed.
    if (entry.facts.failures && !entry.facts.failures->empty()) {
      entry.failures = *entry.facts.failures;
    } else if (outcome.kind == runner::Outcome::kTimeFailed) {
      entry.failures = {"time limit exceeded"};
    } else if (outcome.kind == runner::Outcome::kFailedMsg) {
      entry.failures = failures_from_message(outcome.message);
    } else if (const auto notice = printed_notice(test.stdout_bytes.view(), test.desc->name)) {
      entry.failures = failures_from_message(*notice);
    } else {
      entry.failures = {"the test failed"};
    }
  }
  entries_.push_back(std::move(entry));
  return {};
}

runner::IoStatus JsonReport::end_run(const runner::RunTally& tally) {
  return platform::write_file(path_, render(tally.elapsed));
}

std::string JsonReport::render(std::chrono::nanoseconds elapsed) const {
  std::vector<const Entry*> sorted;
  // The pointers stay valid because this method is const and adds nothing to entries_.
  for (const Entry& entry : entries_) sorted.push_back(&entry);
  // Tests may finish in a different order than they are to be listed, so facts.order decides here;
  // entries with equal order stay as they finished.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry* a, const Entry* b) { return a->facts.order < b->facts.order; });
  // The suites in the order of their first test.
  std::vector<std::pair<std::string, std::vector<const Entry*>>> suites;
  for (const Entry* entry : sorted) {
    // Searches all suites so far, not just the last, so a suite whose tests are interleaved with
    // another's still appears once.
    auto it = std::find_if(suites.begin(), suites.end(),
                           [&](const auto& suite) { return suite.first == entry->facts.suite; });
    if (it == suites.end()) it = suites.insert(suites.end(), {entry->facts.suite, {}});
    it->second.push_back(entry);
  }
  const auto failed = [](const Entry* e) { return !e->failures.empty(); };
  const auto not_run = [](const Entry* e) { return e->not_run; };
  std::size_t failures = 0;
  std::size_t disabled = 0;
  for (const Entry* entry : sorted) {
    failures += failed(entry) ? 1 : 0;
    disabled += not_run(entry) ? 1 : 0;
  }

  std::string out = "{";
  Members root(out, 2);
  root.add("tests", std::to_string(sorted.size()));
  root.add("failures", std::to_string(failures));
  root.add("disabled", std::to_string(disabled));
  root.add("errors", "0");
  root.add("timestamp", quoted(timestamp(run_started_)));
  root.add("time", quoted(duration(elapsed)));
  root.add("name", quoted("AllTests"));
  std::string list = "[";
  for (std::size_t s = 0; s < suites.size(); ++s) {
    const auto& [suite_name, tests] = suites[s];
    list += s == 0 ? "\n    {" : ",\n    {";
    Members suite(list, 6);
    std::chrono::nanoseconds suite_time{0};
    std::optional<Clock::time_point> suite_start;
    for (const Entry* entry : tests) {
      suite_time += entry->time;
      // The suite starts with its earliest test that ran. Tests that did not run carry no start
      // worth comparing; if none ran, the run's start is used below.
      if (!entry->not_run && (!suite_start || entry->started < *suite_start)) {
        suite_start = entry->started;
      }
    }
    suite.add("name", quoted(suite_name));
    suite.add("tests", std::to_string(tests.size()));
    suite.add("failures", std::to_string(std::count_if(tests.begin(), tests.end(), failed)));
    suite.add("disabled", std::to_string(std::count_if(tests.begin(), tests.end(), not_run)));
    suite.add("errors", "0");
    suite.add("timestamp", quoted(timestamp(suite_start.value_or(run_started_))));
    // This is the sum of the tests' own times, so with tests running side by side the suites can
    // add up to more than the run's "time", which is elapsed time.
    suite.add("time", quoted(duration(suite_time)));
    std::string cases = "[";
    for (std::size_t t = 0; t < tests.size(); ++t) {
      const Entry& entry = *tests[t];
      cases += t == 0 ? "\n        {" : ",\n        {";
      Members test(cases, 10);
      test.add("name", quoted(entry.facts.name));
      if (!entry.facts.value_param.empty()) {
        test.add("value_param", quoted(entry.facts.value_param));
      }
      if (!entry.facts.type_param.empty()) test.add("type_param", quoted(entry.facts.type_param));
      test.add("file", quoted(entry.facts.file));
      test.add("line", std::to_string(entry.facts.line));
      test.add("status", quoted(entry.not_run ? "NOTRUN" : "RUN"));
      // A failed test is also "COMPLETED"; the failure shows in its "failures" member, which is
      // left out for the others.
      test.add("result", quoted(entry.not_run   ? "SUPPRESSED"
                                : entry.skipped ? "SKIPPED"
                                                : "COMPLETED"));
      test.add("timestamp",
               quoted(entry.not_run ? "1970-01-01T00:00:00Z" : timestamp(entry.started)));
      test.add("time", quoted(duration(entry.time)));
      test.add("classname", quoted(suite_name));
      if (!entry.failures.empty()) {
        std::string parts = "[";
        for (std::size_t f = 0; f < entry.failures.size(); ++f) {
          parts += f == 0 ? "\n            {" : ",\n            {";
          Members failure(parts, 14);
          failure.add("failure", quoted(entry.failures[f]));
          failure.add("type", quoted(""));
          parts += "\n            }";
        }
        test.add("failures", parts + "\n          ]");
      }
      cases += "\n        }";
    }
    suite.add("testsuite", cases + "\n      ]");
    list += "\n    }";
  }
  // Added last, once the list is complete, because add copies the text into out at once.
  root.add("testsuites", list + "\n  ]");
  out += "\n}\n";
  return out;
}

}  // namespace internal
}  // namespace testing
