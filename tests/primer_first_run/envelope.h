// Reading the hook's output envelope: the first line of the output that is a
// JSON object naming the PreToolUse event in
// /hookSpecificOutput/hookEventName, and the additionalContext text it
// carries.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace primer {

// Arrays and objects may nest at most this deep in a line.
inline constexpr int kMaxJsonDepth = 127;

// The additionalContext string of the first PreToolUse envelope in `text`
// (the decoded standard output of one run), or none: lines are split at line
// feeds (a carriage return before one dropped); blank lines (Unicode white
// space only) and lines that are not exactly one RFC 8259 JSON text nested
// at most 127 deep are skipped; the first line whose hookEventName is the
// string "PreToolUse" decides, and a context that is not a string gives none.
// Never fails, and deep input costs no recursion.
std::optional<std::string> extract_additional_context(std::string_view text);

// A run's output as text: each maximal ill-formed UTF-8 subpart replaced by
// U+FFFD. Output that is valid UTF-8 already, as it nearly always is, stays
// where it is and is only referred to, so that a gigabyte of output is not
// held twice; only other output is decoded into a copy.
class OutputText {
 public:
  // Refers to `bytes`, which must outlive the text.
  explicit OutputText(std::string_view bytes);
  // The same, for bytes that a failure notice showing the text may take (see
  // runner::handed): the owner reads them no more once a check has failed.
  explicit OutputText(platform::Bytes& bytes);
  std::string_view view() const { return decoded_ ? std::string_view(*decoded_) : bytes_; }
  // The bytes that the text is, when a notice may take them; else null.
  platform::Bytes* handed() const { return decoded_ ? nullptr : handed_; }
  operator std::string_view() const { return view(); }  // NOLINT: implicit, like a string
  friend bool operator==(const OutputText& a, std::string_view b) { return a.view() == b; }

 private:
  std::string_view bytes_;
  std::optional<std::string> decoded_;  // set when `bytes_` was not valid UTF-8
  platform::Bytes* handed_ = nullptr;
};

// The run's output bytes as text; refers to them (see OutputText). Bytes
// passed as a modifiable lvalue, as a scenario passes its own HookOutput's,
// may be taken by the notice of a failed check that shows the text.
OutputText output_text(std::string_view bytes);
OutputText output_text(platform::Bytes& bytes);

// The text as it stands, for test failure messages.
std::ostream& operator<<(std::ostream& out, const OutputText& text);

}  // namespace primer
