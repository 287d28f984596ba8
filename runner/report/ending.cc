/*
 * Builds a crash ending as a list of segments and makes the placeholders that mark where
 * crash-time facts go. A writer renders through EndingSink, whose text passes to add_text; that
 * splits it at each placeholder into literal, cause and message segments. Shared text, captured
 * output and sorted lines get segments of their own, in call order. Ending::write later walks the
 * segments, so what needs allocating is allocated while they are added.
 */
#include "runner/report/ending.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace runner {

namespace {

// The part of the placeholders drawn at random for the process. Not a
// secret: anything that differs between runs will do.
const std::string& placeholder_tag() {
  static const std::string tag = [] {
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string text;
    // Sixteen hex digits cover the 64 bits, lowest four first: a seed ending in 0x1a starts the
    // tag with "a1".
    for (int i = 0; i < 16; ++i) text += "0123456789abcdef"[(seed >> (4 * i)) & 0xF];
    return text;
  }();
  return tag;
}

// A message placeholder is this, the test's index in decimal, then "@@".
const std::string& message_placeholder_start() {
  static const std::string start = "@@crash-message-" + placeholder_tag() + "-";
  return start;
}

}  // namespace

std::string_view crash_cause_placeholder() {
  static const std::string placeholder = "@@crash-cause-" + placeholder_tag() + "@@";
  return placeholder;
}

std::string crash_message_placeholder(std::size_t test) {
  return message_placeholder_start() + std::to_string(test) + "@@";
}

namespace {

// Joins the same pieces in the same order as Ending::write does for a message segment, so both
// spell a message alike.
std::string crash_message_ending(std::string_view cause, std::string_view tail) {
  std::string message(kCrashMessageHead);
  message += cause;
  message += tail;
  return message;
}

}  // namespace

std::string crash_message(std::string_view cause) {
  return crash_message_ending(cause, kCrashMessageRunning);
}

std::string finished_crash_message(std::string_view cause) {
  return crash_message_ending(cause, kCrashMessageFinished);
}

void Ending::add_literal(std::string_view text) {
  if (text.empty()) return;
  // Text that directly continues the last segment lengthens it. Segments hold offsets, not
  // pointers, so text_ may reallocate as it grows.
  if (!segments_.empty() && segments_.back().kind == Segment::kText &&
      segments_.back().begin + segments_.back().length == text_.size()) {
    segments_.back().length += text.size();
  } else {
    segments_.push_back({Segment::kText, text_.size(), text.size(), nullptr, {}, {}});
  }
  text_ += text;
}

// Each call scans only its own text, so a placeholder must arrive whole in one call.
void Ending::add_text(std::string_view text) {
  const std::string_view cause = crash_cause_placeholder();
  const std::string_view message = message_placeholder_start();
  while (!text.empty()) {
    const std::size_t at_cause = text.find(cause);
    const std::size_t at_message = text.find(message);
    // npos is the largest value, so a placeholder that is absent loses to one that is found; with
    // neither, the rest is added as literal text.
    const std::size_t at = std::min(at_cause, at_message);
    add_literal(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at);
    if (at == at_cause) {
      segments_.push_back({Segment::kCause, 0, 0, nullptr, {}, {}});
      text.remove_prefix(cause.size());
      continue;
    }
    // The test's index, then the closing "@@"; anything else (which no
    // render makes) stays text.
    std::size_t test = 0;
    std::size_t end = message.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      test = test * 10 + static_cast<std::size_t>(text[end] - '0');
      ++end;
    }
    // Without a digit or the closing "@@", only the start is kept as text and scanning resumes
    // right after it.
    if (end == message.size() || text.substr(end, 2) != "@@") {
      add_literal(text.substr(0, message.size()));
      text.remove_prefix(message.size());
      continue;
    }
    // For an index written "11", test goes 0, 1, 11.
    segments_.push_back({Segment::kMessage, test, 0, nullptr, {}, {}});
    text.remove_prefix(end + 2);
  }
}

void Ending::add_shared(const GrowingText& text, GrowingText::Length length) {
  if (!length.empty()) segments_.push_back({Segment::kShared, 0, 0, &text, {}, length});
}

void Ending::add_output(const CapturedOutput& output) {
  if (!output.empty()) segments_.push_back({Segment::kOutput, 0, 0, nullptr, output, {}});
}

void Ending::add_sorted(const GrowingLines& kept, std::size_t count,
                        std::vector<GrowingLines::Line> more) {
  if (count == 0 && more.empty()) return;
  Sorted sorted;
  sorted.kept = &kept;
  sorted.count = count;
  // Left unset: filled in when written.
  sorted.order.reset(new const GrowingLines::Line*[count + more.size()]);
  sorted.more = std::move(more);
  // The size before the push is the index the new entry gets.
  segments_.push_back({Segment::kSorted, sorted_.size(), 0, nullptr, {}, {}});
  sorted_.push_back(std::move(sorted));
}

std::string Ending::str(std::string_view cause, std::span<const bool> finished) const {
  std::string text;
  write(cause, finished, [&](std::string_view piece) { text += piece; });
  return text;
}

platform::Status EndingSink::write(std::string_view bytes) {
  // Scanned for placeholders, unlike captured output, which add_output takes as it is.
  ending_.add_text(bytes);
  return {};
}

platform::Status EndingSink::write_output(const CapturedOutput& output) {
  ending_.add_output(output);
  return {};
}

}  // namespace runner
