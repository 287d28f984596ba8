/*
 * Turns requests and results into a one-line header followed by raw bytes, and back again. The
 * encoders and decoders share the two word tables, so a word is spelt in one place for both
 * directions. Decoding takes the header apart word by word from the left, and what remains must be
 * the payload's length. That length has to equal the bytes after the first line break, which is
 * how both cut and overlong input are refused. Payloads need no escaping, because just the first
 * line break counts.
 */
#include "runner/child_protocol.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

namespace runner {
namespace {

// The array's size is written out, so a new kind needs both a row and a larger count. The words
// must hold no space, since a space ends a word in the header.
constexpr std::array<std::pair<Outcome::Kind, std::string_view>, 6> kKindWords = {{
    {Outcome::kOk, "ok"},
    {Outcome::kFailed, "failed"},
    {Outcome::kFailedMsg, "failed-with-message"},
    {Outcome::kIgnored, "ignored"},
    {Outcome::kBench, "bench"},
    {Outcome::kTimeFailed, "time-limit"},
}};

// The next space-ended word of `text`, taken off its front; none when
// there is no space.
std::optional<std::string_view> take_word(std::string_view& text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view word = text.substr(0, space);
  // Drops the word and its space together. A doubled space therefore yields an empty word next,
  // which the callers' checks then meet as a wrong field.
  text.remove_prefix(space + 1);
  return word;
}

std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: from_chars stops at the first other character, so "0 " ends
  // early and is refused. Parsing into an unsigned type also refuses "-1", and a number beyond 64
  // bits sets ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The request's flags and their words.
struct FlagWord {
  bool ChildRequest::*flag;
  std::string_view word;
};
constexpr FlagWord kFlagWords[] = {
    {&ChildRequest::capture, "capture"},         {&ChildRequest::report_time, "report-time"},
    {&ChildRequest::ensure_time, "ensure-time"}, {&ChildRequest::measure, "measure"},
    {&ChildRequest::hinted, "hinted"},
};

}  // namespace

std::string encode_child_request(const ChildRequest& request) {
  std::string flags;
  for (const FlagWord& f : kFlagWords) {
    if (!(request.*f.flag)) continue;
    if (!flags.empty()) flags += ',';
    flags += f.word;
  }
  return "run " + std::to_string(request.index) + " " + (flags.empty() ? "-" : flags) + " " +
         std::to_string(request.name.size()) + "\n" + request.name;
}

std::optional<ChildRequest> decode_child_request(std::string_view bytes) {
  const std::size_t line_end = bytes.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  std::string_view head = bytes.substr(0, line_end);
  const std::string_view name = bytes.substr(line_end + 1);
  const auto tag = take_word(head);
  const auto index_word = take_word(head);
  auto flags = take_word(head);
  if (!tag || *tag != "run" || !index_word || !flags) return std::nullopt;
  const auto index = whole_number(*index_word);
  // With three words taken off, the head holds just the length, so a surplus word leaves a space
  // in it and fails here.
  const auto length = whole_number(head);
  if (!index || !length || *length != name.size()) return std::nullopt;
  ChildRequest request;
  request.index = *index;
  request.name = std::string(name);
  if (*flags == "-") return request;
  for (;;) {
    const std::size_t comma = flags->find(',');
    const std::string_view word = flags->substr(0, comma);
    bool known = false;
    for (const FlagWord& f : kFlagWords) {
      if (f.word == word) {
        request.*f.flag = true;
        known = true;
      }
    }
    // An unknown word refuses the request as a whole. So does a trailing comma: after "capture,"
    // the rest is empty and matches no flag.
    if (!known) return std::nullopt;
    if (comma == std::string_view::npos) break;
    // From "capture,hinted" this removes 8 characters and leaves "hinted" for the next round.
    flags->remove_prefix(comma + 1);
  }
  return request;
}

std::string encode_child_result(const ChildResult& result) {
  std::string record = "result ";
  for (const auto& [kind, word] : kKindWords) {
    if (kind == result.outcome.kind) record += word;
  }
  record += ' ';
  // A time of zero is written as "0" and a missing one as "-", so the two stay distinct.
  record += result.exec_time ? std::to_string(result.exec_time->count()) : "-";
  record += result.hint_written ? " hint " : " - ";
  record += std::to_string(result.outcome.message.size());
  record += '\n';
  record += result.outcome.message;
  return record;
}

std::optional<ChildResult> decode_child_result(std::string_view record) {
  const std::size_t line_end = record.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  std::string_view head = record.substr(0, line_end + 1);
  const std::string_view message = record.substr(line_end + 1);
  head.remove_suffix(1);
  const auto tag = take_word(head);
  const auto kind_word = take_word(head);
  const auto time_word = take_word(head);
  const auto hint_word = take_word(head);
  if (!tag || *tag != "result" || !kind_word || !time_word || !hint_word) return std::nullopt;
  if (*hint_word != "hint" && *hint_word != "-") return std::nullopt;
  const auto length = whole_number(head);
  if (!length || *length != message.size()) return std::nullopt;

  ChildResult result;
  bool known = false;
  for (const auto& [kind, word] : kKindWords) {
    if (word == *kind_word) {
      result.outcome.kind = kind;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  if (*time_word != "-") {
    const auto nanos = whole_number(*time_word);
    if (!nanos) return std::nullopt;
    result.exec_time = std::chrono::nanoseconds(static_cast<std::int64_t>(*nanos));
  }
  result.hint_written = *hint_word == "hint";
  result.outcome.message = std::string(message);
  return result;
}

}  // namespace runner
