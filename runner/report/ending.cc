/*
 * Builds an ending as segments that a crash handler can later write without allocating. Text from
 * a writer arrives through EndingSink, is cut at each placeholder and stored in one buffer; shared
 * text is only pointed to.
 */
#include "runner/report/ending.h"

#include <chrono>
#include <cstdint>

namespace runner {

std::string_view crash_cause_placeholder() {
  static const std::string placeholder = [] {
    // Not a secret: anything that differs between runs will do.
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string text = "@@crash-cause-";
    // Appends 16 hex digits, lowest four bits first: a seed ending in 0x2a starts with "a2".
    for (int i = 0; i < 16; ++i) text += "0123456789abcdef"[(seed >> (4 * i)) & 0xF];
    return text + "@@";
  }();
  return placeholder;
}

std::string crash_message(std::string_view cause) {
  std::string message = "the test process crashed with ";
  message += cause;
  message += " while this test ran";
  return message;
}

void Ending::add_text(std::string_view text) {
  const std::string_view placeholder = crash_cause_placeholder();
  while (!text.empty()) {
    // Each call is searched by itself, so a placeholder is recognised only when it arrives whole
    // in one call.
    const std::size_t at = text.find(placeholder);
    const std::string_view before = text.substr(0, at);
    if (!before.empty()) {
      // Consecutive text extends the last segment: "ab" then "c" gives one segment of length 3.
      // Offsets, unlike views, survive a reallocation of text_.
      if (!segments_.empty() && segments_.back().kind == Segment::kText &&
          segments_.back().begin + segments_.back().length == text_.size()) {
        segments_.back().length += before.size();
      } else {
        segments_.push_back({Segment::kText, text_.size(), before.size(), nullptr});
      }
      text_ += before;
    }
    if (at == std::string_view::npos) break;
    segments_.push_back({Segment::kCause, 0, 0, nullptr});
    text.remove_prefix(at + placeholder.size());
  }
}

void Ending::add_shared(const GrowingText& text, std::size_t length) {
  if (length != 0) segments_.push_back({Segment::kShared, 0, length, &text});
}

std::string Ending::str(std::string_view cause) const {
  std::string text;
  write(cause, [&](std::string_view piece) { text += piece; });
  return text;
}

platform::Status EndingSink::write(std::string_view bytes) {
  ending_.add_text(bytes);
  return {};
}

}  // namespace runner
