// Reading the hook's output envelope: the first line of the output that is a
// JSON object naming the PreToolUse event in
// /hookSpecificOutput/hookEventName, and the additionalContext text it
// carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The run's output bytes as text: each maximal ill-formed UTF-8 subpart
// replaced by U+FFFD.
std::string output_text(std::string_view bytes);

}  // namespace primer
