/*
 * Builds the texts of the human-readable reports and writes them to a Sink. The functions that
 * return strings do no I/O; the writing ones hand over their text piece by piece, flush as they go
 * and return the sink's first error at once, so nothing is written after a failure. A results
 * section takes one pass over the entries, which writes the blocks and gathers the names, then
 * sorts the names and lists them. No state survives a call.
 */
#include "runner/report/report_helpers.h"

#include <algorithm>

#include "platform/utf8.h"
#include "runner/debug_render.h"

namespace runner {
namespace {

// `time` in units of 10^-digits seconds, rounded half up, as
// "{whole}.{digits decimals}".
std::string fixed_seconds(std::chrono::nanoseconds time, int digits) {
  // The time is counted in whole units of the last decimal, then split at the point. 12,345 ms
  // with 2 digits: the unit is 10,000,000 ns, 1234 units leave a remainder of 5,000,000, which
  // rounds up to 1235, printed as "12.35". digits must lie between 1 and 8: at 0 the padding
  // length would wrap below zero, and at 9 half a unit is 0, so every time would gain one.
  std::uint64_t unit = 1'000'000'000;
  for (int i = 0; i < digits; ++i) unit /= 10;
  // A negative count is clamped before the cast, which would otherwise wrap it to an enormous
  // time.
  const std::uint64_t ns = time.count() < 0 ? 0 : static_cast<std::uint64_t>(time.count());
  const std::uint64_t units = ns / unit + (ns % unit >= unit / 2 ? 1 : 0);
  std::uint64_t per_second = 1;
  for (int i = 0; i < digits; ++i) per_second *= 10;
  std::string frac = std::to_string(units % per_second);
  // Restores the leading zeros that to_string drops: 42 thousandths must read "042", not "42".
  frac.insert(0, static_cast<std::size_t>(digits) - frac.size(), '0');
  return std::to_string(units / per_second) + "." + frac;
}

// Writes `bytes` as they stand, or decoded when they are not valid text: the
// output may be as large as memory allows.
IoStatus write_lossy(Sink& sink, std::string_view bytes) {
  if (platform::is_valid_utf8(bytes)) return write_plain(sink, bytes);
  return write_plain(sink, platform::decode_utf8_lossy(bytes));
}

// A test's output, as write_lossy writes it.
IoStatus write_output_lossy(Sink& sink, const CapturedOutput& output) {
  // The flush is a step of its own, since the default write_output only writes.
  if (auto s = sink.write_output(output.as_text()); !s) return s;
  return sink.flush();
}

}  // namespace

std::string seconds_3(std::chrono::nanoseconds time) { return fixed_seconds(time, 3); }

std::string seconds_2(std::chrono::nanoseconds time) { return fixed_seconds(time, 2); }

std::string plural_phrase(std::uint64_t count, std::string_view noun) {
  std::string out = std::to_string(count) + " ";
  out += noun;
  if (count != 1) out += "s";
  return out;
}

std::string display_name(std::string_view name) {
  // next_code_point moves pos forward itself. A single control character or ill-formed byte sends
  // the whole name through debug; an empty name comes back unchanged.
  for (std::size_t pos = 0; pos < name.size();) {
    const long cp = platform::next_code_point(name, pos);
    if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) return debug(name);  // -1: ill-formed
  }
  return std::string(name);
}

IoStatus write_list_entry(Sink& sink, const TestDescriptor& desc, std::string_view kind_word) {
  std::string line = display_name(desc.name);
  line += ": ";
  line += kind_word;
  line += "\n";
  return write_plain(sink, line);
}

IoStatus write_run_header(Sink& sink, std::uint64_t count, std::optional<std::uint64_t> seed) {
  std::string line = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  if (seed) line += " (shuffle seed: " + std::to_string(*seed) + ")";
  line += "\n";
  return write_plain(sink, line);
}

IoStatus write_running_long(Sink& sink, const TestDescriptor& desc) {
  std::string line = "test ";
  line += display_name(desc.name);
  line += " has been running for over " + std::to_string(kTestRunningLongSeconds) + " seconds\n";
  return write_plain(sink, line);
}

// A message counts even when it is empty; only its absence together with empty output drops the
// block.
bool has_result_block(const RunTally::Entry& entry) {
  return !entry.output.empty() || entry.message.has_value();
}

IoStatus write_result_block(Sink& sink, const RunTally::Entry& entry, bool first) {
  std::string block = first ? "\n---- " : "---- ";
  block += display_name(entry.desc->name);
  block += " stdout ----\n";
  if (auto s = write_plain(sink, block); !s) return s;
  // The note's ASCII prefix ends any sequence the output left open, so
  // decoding the two apart gives what decoding them joined would.
  if (auto s = write_output_lossy(sink, entry.output); !s) return s;
  if (entry.message) {
    if (auto s = write_lossy(sink, "note: " + *entry.message); !s) return s;
  }
  return write_plain(sink, "\n");
}

std::string result_name_line(std::string_view name) {
  std::string line = "    ";
  line += display_name(name);
  line += "\n";
  return line;
}

IoStatus write_results_section(Sink& sink, const std::vector<RunTally::Entry>& entries,
                               std::string_view title) {
  const std::string heading = results_heading(title);
  if (auto s = write_plain(sink, heading); !s) return s;

  std::vector<std::string_view> names;
  // Cleared only once a block is written, so the blank line precedes the first block even when
  // earlier entries have none.
  bool first_block = true;
  for (const RunTally::Entry& entry : entries) {
    names.push_back(entry.desc->name);
    if (!has_result_block(entry)) continue;
    if (auto s = write_result_block(sink, entry, first_block); !s) return s;
    first_block = false;
  }

  if (auto s = write_plain(sink, heading); !s) return s;
  // Sorts the raw names; escaping happens afterwards, so a name shown in quotes keeps the place
  // its bytes give it.
  std::sort(names.begin(), names.end());  // string_view compares bytes as unsigned
  for (std::string_view name : names) {
    if (auto s = write_plain(sink, result_name_line(name)); !s) return s;
  }
  return {};
}

std::string flaky_note(const CompletedTest& test) {
  if (!test.flaky()) return {};
  return " (flaky: passed on attempt " + std::to_string(test.attempt()) + " of " +
         std::to_string(test.max_attempts) + ")";
}

std::string results_heading(std::string_view title) {
  std::string heading = "\n";
  heading += title;
  heading += ":\n";
  return heading;
}

IoStatus write_summary(Sink& sink, const RunTally& tally, bool color_on) {
  const bool ok = tally.succeeded();
  if (auto s = write_plain(sink, "\ntest result: "); !s) return s;
  // The verdict goes out on its own so that the colour covers that word alone.
  if (auto s = ok ? write_colored(sink, "ok", kGreen, color_on)
                  : write_colored(sink, "FAILED", kRed, color_on);
      !s) {
    return s;
  }
  std::string counts = ". " + std::to_string(tally.passed) + " passed; " +
                       std::to_string(tally.failed) + " failed; " + std::to_string(tally.ignored) +
                       " ignored; " + std::to_string(tally.measured) + " measured; " +
                       std::to_string(tally.filtered_out) + " filtered out";
  if (tally.flaky != 0) counts += "; " + std::to_string(tally.flaky) + " flaky";
  if (auto s = write_plain(sink, counts); !s) return s;
  if (auto s = write_plain(sink, "; finished in " + seconds_2(tally.elapsed) + "s"); !s) return s;
  return write_plain(sink, "\n\n");
}

}  // namespace runner
