/*
 * Checks the envelope reader with a table of whole outputs and the text each should yield, then
 * checks how raw output bytes become text. The table is built afresh by a function, and one loop
 * feeds each row to the extractor and compares the optional results, so "no context" is an
 * expected value like any other. The byte tests compare contents as well as data addresses,
 * because equal text alone could not tell a reference from a copy. No product is run and no
 * environment is touched here, so these tests need no suite lock.
 */
#include "tests/primer_first_run/envelope.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bytes.h"

namespace primer {
namespace {

using Maybe = std::optional<std::string>;

// Wraps `inner` in `depth` arrays, so nested(2) is "[[1]]". The brackets balance and the innermost
// value is valid, which leaves depth as the only reason a line made this way can be skipped.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The plain envelope that many rows build on. It must stay on one line, since the extractor parses
// line by line, and its context must stay "ctx", which those rows expect back.
constexpr const char* kEnv =
    R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"ctx"}})";

// One row of the table. `text` is a std::string rather than a C string because some rows hold a
// NUL byte in the middle, and a C string would end there.
struct EnvelopeCase {
  // Printed when the row fails; nothing else tells the rows apart in the test log.
  const char* name;
  std::string text;
  // Empty when no context may come back, which covers both a text without a matching envelope and
  // a first matching envelope whose context is missing or not a string.
  Maybe expected;
};

// Rows that put a good envelope after a doubtful line show which of two things happened: "ctx"
// means the line was skipped and the search went on, none means that line decided the result. The
// depth rows sit on either side of the limit: the outer object counts as one level, so nested(126)
// inside it reaches 127 and is parsed, while nested(127) reaches 128 and the whole line is
// dropped.
std::vector<EnvelopeCase> cases() {
  // A std::string copy, so that rows can join it to literals with +, which two character pointers
  // do not allow.
  const std::string env = kEnv;
  return {
      {"empty", "", std::nullopt},
      {"blank lines only", "\n  \t\n\r\n\xC2\xA0\xE3\x80\x80\n", std::nullopt},
      {"single envelope, no line feed", env, Maybe("ctx")},
      {"after logs and partial json", "starting\n{\"a\":\n" + env + "\n", Maybe("ctx")},
      {"after unicode-blank line", "\xE2\x80\xA8\n" + env, Maybe("ctx")},
      {"crlf", "log\r\n" + env + "\r\n", Maybe("ctx")},
      {"a lone carriage return is json white space", env + "\r", Maybe("ctx")},
      {"carriage return before the value", "\r" + env, Maybe("ctx")},
      {"two values on a line",
       env + " " + env + "\n" +
           R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"later"}})",
       Maybe("later")},
      {"trailing garbage", env + "x", std::nullopt},
      // The parser stops at a NUL and skips a byte-order mark on its own;
      // neither is JSON white space.
      {"nul after the value", env + std::string(1, '\0') + "junk", std::nullopt},
      {"nul alone after the value", env + std::string(1, '\0'), std::nullopt},
      {"byte-order mark before the value", "\xEF\xBB\xBF" + env, std::nullopt},
      {"json white space around", " \t" + env + "  ", Maybe("ctx")},
      {"two envelopes: the first wins",
       env + "\n" +
           R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"second"}})",
       Maybe("ctx")},
      {"first envelope without string context",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse"}})"
       "\n" +
           env,
       std::nullopt},
      {"first envelope with null context",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":null}})"
       "\n" +
           env,
       std::nullopt},
      {"first envelope with object context",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":{"a":1}}})"
       "\n" +
           env,
       std::nullopt},
      {"other event passed over",
       R"({"hookSpecificOutput":{"hookEventName":"PostToolUse","additionalContext":"no"}})"
       "\n" +
           env,
       Maybe("ctx")},
      {"other case passed over",
       R"({"hookSpecificOutput":{"hookEventName":"pretooluse","additionalContext":"no"}})"
       "\n" +
           env,
       Maybe("ctx")},
      {"non-string event passed over",
       R"({"hookSpecificOutput":{"hookEventName":7,"additionalContext":"no"}})"
       "\n" +
           env,
       Maybe("ctx")},
      {"escaped event name",
       R"({"hookSpecificOutput":{"hookEventName":"Pre\u0054oolUse","additionalContext":"e"}})",
       Maybe("e")},
      {"array at the top",
       R"([{"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"no"}}])",
       std::nullopt},
      {"hookSpecificOutput an array", R"({"hookSpecificOutput":[{"hookEventName":"PreToolUse"}]})",
       std::nullopt},
      {"escapes resolved, white space kept",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"  a\nb \"q\" \\ \u00e9\t "}})",
       Maybe("  a\nb \"q\" \\ \xC3\xA9\t ")},
      {"multi-line json never found",
       "{\"hookSpecificOutput\":\n{\"hookEventName\":\"PreToolUse\",\"additionalContext\":\"x\"}}"
       "\n",
       std::nullopt},
      {"comments are not json", std::string(kEnv) + " // note", std::nullopt},
      {"trailing comma is not json",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"x",}})",
       std::nullopt},
      {"100,000-deep line skipped", nested(100000) + "\n" + env, Maybe("ctx")},
      {"unbalanced deep line skipped", std::string(100000, '{') + "\n" + env, Maybe("ctx")},
      {"brackets inside strings do not count",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":")" +
           std::string(500, '[') + R"("}})",
       Maybe(std::string(500, '['))},
      {"depth 127 accepted",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"deep"},"x":)" +
           nested(126) + "}",
       Maybe("deep")},
      {"depth 128 rejected",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"deep"},"x":)" +
           nested(127) + "}",
       std::nullopt},
      {"replacement characters pass through",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"a�b"}})",
       Maybe("a\xEF\xBF\xBD"
             "b")},
      {"lone surrogate escape is rejected",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","additionalContext":"\ud800"}})",
       std::nullopt},
  };
}

// EXPECT rather than ASSERT, so a failing row does not hide the ones after it.
TEST(ExtractAdditionalContext, Table) {
  for (const auto& c : cases()) EXPECT_EQ(extract_additional_context(c.text), c.expected) << c.name;
}

TEST(OutputText, ReplacesEachMaximalIllFormedSubpart) {
  // C3 wants a continuation byte and gets "(", so it alone is replaced and "(" is kept. F0 9F 98
  // is a four-byte sequence cut short and becomes one replacement, not three. FF can start nothing
  // and becomes one. The literal is split after \x28 because the "b" would otherwise be read as
  // another hex digit.
  EXPECT_EQ(output_text("a\xC3\x28"
                        "b\xF0\x9F\x98 c\xFF"),
            "a\xEF\xBF\xBD(b\xEF\xBF\xBD c\xEF\xBF\xBD");
  EXPECT_EQ(output_text("ok \xE2\x9C\x93"), "ok \xE2\x9C\x93");
}

// Output that is text already is not copied: a gigabyte of it would be held
// twice. Only output that needs replacements gets a decoded copy.
TEST(OutputText, RefersToValidOutputAndCopiesOnlyToDecode) {
  // Being const, it selects the string_view overload of output_text. It is a named variable
  // because the text only refers to its bytes, which must outlive it.
  const platform::Bytes valid("ok \xE2\x9C\x93\n");
  EXPECT_EQ(output_text(valid).view().data(), valid.data());
  // E2 9C is the start of a three-byte character whose last byte is missing; the line feed after
  // it is not part of the bad sequence and has to survive.
  const platform::Bytes invalid("ok \xE2\x9C\n");
  const OutputText decoded = output_text(invalid);
  EXPECT_NE(decoded.view().data(), invalid.data());
  EXPECT_EQ(decoded, "ok \xEF\xBF\xBD\n");
  // A moved text still shows its own decoded copy.
  const OutputText moved = std::move(decoded);
  EXPECT_EQ(moved, "ok \xEF\xBF\xBD\n");
}

}  // namespace
}  // namespace primer
