/*
 * Checks the UTF-8 functions with two tables of named cases and one sweep over offsets. The lossy
 * table compares decoded bytes and derives the expected validity from them, while the UTF-16 table
 * states validity for each case and feeds the encoder's output back into is_valid_utf8. The sweep
 * moves one sequence through a run of ASCII to exercise the word-wise skipping. Failures print the
 * case name or the offset.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct LossyCase {
  const char* name;
  std::string_view input;
  std::string_view expected;
};

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

TEST(Utf8, DecodesWithOneReplacementPerMaximalSubpart) {
  const std::string fffd(kFffd);
  // Some literals are split because a hex escape takes in every hex digit after it: "\x80b" would
  // be one escape, not the byte 80 followed by the letter b.
  const LossyCase cases[] = {
      {"ascii", "abc", "abc"},
      {"valid multibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation",
       "a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"truncated 3-byte keeps next char",
       "\xE2\x82"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      {"truncated at end", "x\xF0\x9F\x98", "x\xEF\xBF\xBD"},
      {"overlong lead C0", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"F5 byte", "\xF5", "\xEF\xBF\xBD"},
      // The Unicode Standard's own example: 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64
      {"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c\xEF\xBF\xBD\xEF\xBF\xBD"
       "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.input), c.expected) << c.name;
    // Decoding changes nothing exactly when the input is well-formed, so comparing input with
    // expected output gives the validity without a field of its own.
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
  }
}

// Long ASCII runs are skipped a word at a time: an ill-formed or multibyte
// sequence must be found at every offset from a word's start, and across
// the end of the last whole word.
TEST(Utf8, FindsSequencesAtEveryOffsetInLongAsciiRuns) {
  // 24 ASCII bytes make three whole words. At 23 the sequence straddles the end of the third word;
  // at 24 it lies beyond it, and the two-byte fragment is then cut off by the end of input instead
  // of by a letter.
  for (std::size_t at = 0; at <= 24; ++at) {
    const std::string before(at, 'a');
    const std::string after(24 - at, 'b');
    EXPECT_FALSE(is_valid_utf8(before + "\xE2\x82" + after)) << at;
    EXPECT_EQ(decode_utf8_lossy(before + "\xE2\x82" + after), before + std::string(kFffd) + after)
        << at;
    EXPECT_TRUE(is_valid_utf8(before + "\xE2\x82\xAC" + after)) << at;
    EXPECT_EQ(decode_utf8_lossy(before + "\xF0\x9F\x98\x80" + after),
              before + "\xF0\x9F\x98\x80" + after)
        << at;
    EXPECT_EQ(decode_utf8_lossy(before + "\x80"), before + std::string(kFffd)) << at;
  }
}

struct Utf16Case {
  const char* name;
  std::u16string_view input;
  std::string_view expected;
  // Whether the encoded result is well-formed UTF-8; false wherever a surrogate stays unpaired.
  bool valid;
};

TEST(Utf8, FromUtf16KeepsUnpairedSurrogatesAsInvalidBytes) {
  const Utf16Case cases[] = {
      {"empty", u"", "", true},
      {"ascii", u"a b", "a b", true},
      {"two and three bytes", u"caf\u00e9 \u2713", "caf\xC3\xA9 \xE2\x9C\x93", true},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", true},
      {"last code point", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", true},
      {"high at end", u"a\xD800", "a\xED\xA0\x80", false},
      {"high before a letter", u"\xD800\x41", "\xED\xA0\x80\x41", false},
      {"low alone", u"\xDC00", "\xED\xB0\x80", false},
      {"pair reversed", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_utf16(c.input), c.expected) << c.name;
    EXPECT_EQ(is_valid_utf8(utf8_from_utf16(c.input)), c.valid) << c.name;
  }
}

}  // namespace
}  // namespace platform
