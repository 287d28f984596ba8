/*
 * Checks the exact text that debug() gives for strings, optional strings and exit statuses. Each
 * table row pairs an input with its whole expected rendering, outer quotes included.
 */
#include <gtest/gtest.h>

#include "platform/process.h"
#include "runner/failure.h"

namespace runner {
namespace {

struct DebugCase {
  const char* input;
  const char* rendered;
};

// The "b" after \xA8 stands in a literal of its own because a hex escape takes every hex digit
// that follows, so \xA8b would be read as one escape.
constexpr DebugCase kDebugCases[] = {
    {"", "\"\""},
    {"{\"version\":\"9.9.9\"}", "\"{\\\"version\\\":\\\"9.9.9\\\"}\""},
    {"a\\b", "\"a\\\\b\""},
    {"l1\nl2\r\tend", "\"l1\\nl2\\r\\tend\""},
    {"it's", "\"it's\""},
    {"\x1b[0m", "\"\\u{1b}[0m\""},
    {"\x7f", "\"\\u{7f}\""},
    {"\xC2\x85", "\"\\u{85}\""},  // NEL, a control
    {"soft\xC2\xAD"
     "hyphen",
     "\"soft\\u{ad}hyphen\""},  // format character
    {"a\xE2\x80\xA8"
     "b",
     "\"a\\u{2028}b\""},                      // line separator
    {"nb\xC2\xA0sp", "\"nb\\u{a0}sp\""},      // space separator, not U+0020
    {"e\xCC\x81", "\"e\\u{301}\""},           // combining acute: Grapheme_Extend
    {"zw\xE2\x80\x8Bj", "\"zw\\u{200b}j\""},  // zero width space (Cf)
    {"\xF0\x9F\x98\x80 \xC3\xA9\xE6\x97\xA5", "\"\xF0\x9F\x98\x80 \xC3\xA9\xE6\x97\xA5\""},
    {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},  // U+FFFD is printable
    {"\xCD\xB8", "\"\\u{378}\""},          // unassigned
    {"bad\xFFtail", "\"bad\xEF\xBF\xBDtail\""},
};

TEST(DebugRender, EscapesTexts) {
  for (const auto& c : kDebugCases)
    EXPECT_EQ(debug(std::string_view(c.input)), c.rendered) << c.input;
  // The length 5 keeps the NUL and the x after it; a view made from the pointer alone would end
  // after "nul".
  EXPECT_EQ(debug(std::string_view("nul\0x", 5)), "\"nul\\0x\"");
}

TEST(DebugRender, OptionalText) {
  EXPECT_EQ(debug(std::optional<std::string>()), "None");
  EXPECT_EQ(debug(std::optional<std::string>("a\"b")), "Some(\"a\\\"b\")");
}

TEST(DebugRender, ExitStatus) {
  platform::ExitStatus exited;
  exited.code = 3;
  EXPECT_EQ(debug(exited), "ExitStatus(ExitStatus(3))");
  // This code is above the range of a signed 32-bit int, so the check fails if it is ever narrowed
  // and printed as a negative number.
  exited.code = 0xC0000005u;
  EXPECT_EQ(debug(exited), "ExitStatus(ExitStatus(3221225477))");
  // With no code set, debug() takes the signal branch.
  platform::ExitStatus killed;
  killed.signal = 9;
  EXPECT_EQ(debug(killed), "ExitStatus(ExitStatus(signal: 9 (SIGKILL)))");
}

}  // namespace
}  // namespace runner
