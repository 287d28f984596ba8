/*
 * Compares the text renderings used in failure messages with exact expected strings. Texts run
 * from a table through the string_view overload of debug; optional texts and exit statuses call
 * their own overloads. debug_value gets values that land in different branches of its compile-time
 * dispatch, which is why the helper types and the Debug specialisation come before the tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "platform/process.h"
#include "runner/failure.h"

namespace geometry {
struct Point {
  int x;
  int y;
};
// Found beside the type.
inline std::string debug(const Point& p) {
  return "Point(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}
// Has no debug overload, operator<< or formatter, so debug_value falls through to its last branch.
struct Opaque {
  int secret;
};
}  // namespace geometry

// A standard type's rendering, given through the customisation point.
template <>
struct runner::Debug<std::vector<bool>> {
  // Wins over the range branch, which would give [true, false]. It must be declared before
  // debug_value is first used with this type.
  static std::string render(const std::vector<bool>& bits) {
    std::string text;
    for (const bool bit : bits) text += bit ? '1' : '0';
    return "bits " + text;
  }
};

namespace runner {
namespace {

struct DebugCase {
  const char* input;
  const char* rendered;
};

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
  // Kept out of the table, whose const char* inputs would end at the NUL; the explicit length 5
  // carries it through.
  EXPECT_EQ(debug(std::string_view("nul\0x", 5)), "\"nul\\0x\"");
}

TEST(DebugRender, OptionalText) {
  EXPECT_EQ(debug(std::optional<std::string>()), "None");
  EXPECT_EQ(debug(std::optional<std::string>("a\"b")), "Some(\"a\\\"b\")");
}

// The standard library's shapes render their elements by the same rules,
// texts quoted; a user's overload is found inside them too.
TEST(DebugRender, StandardShapesAndUserTypes) {
  EXPECT_EQ(debug_value(std::vector<std::string>{"a", "b\n"}), "[\"a\", \"b\\n\"]");
  EXPECT_EQ(debug_value(std::vector<int>{}), "[]");
  // An array has a tuple_size too, but TupleLike excludes ranges, so it shows in brackets.
  EXPECT_EQ(debug_value(std::array<int, 2>{1, 2}), "[1, 2]");
  EXPECT_EQ(debug_value(std::set<int>{3, 1}), "[1, 3]");
  EXPECT_EQ(debug_value(std::map<std::string, int>{{"k", 1}, {"l", 2}}), "{\"k\": 1, \"l\": 2}");
  EXPECT_EQ(debug_value(std::pair<int, std::string>{1, "x"}), "(1, \"x\")");
  EXPECT_EQ(debug_value(std::tuple<int, double, bool>{1, 0.5, true}), "(1, 0.5, true)");
  EXPECT_EQ(debug_value(std::optional<int>{}), "None");
  EXPECT_EQ(debug_value(std::optional<std::vector<int>>{{7}}), "Some([7])");
  EXPECT_EQ(debug_value(std::variant<int, std::string>{std::string("v")}), "\"v\"");
  EXPECT_EQ(debug_value(geometry::Point{1, 2}), "Point(1, 2)");
  EXPECT_EQ(debug_value(std::vector<geometry::Point>{{1, 2}}), "[Point(1, 2)]");
  EXPECT_EQ(debug_value(std::vector<bool>{true, false}), "bits 10");
  EXPECT_EQ(debug_value(std::vector<std::vector<int>>{{1}, {2, 3}}), "[[1], [2, 3]]");
  // Shortest digits that read back as the same double; a default stream would round to 0.3.
  EXPECT_EQ(debug_value(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(debug_value(geometry::Opaque{1}), "<unprintable `geometry::Opaque`>");
}

TEST(DebugRender, ExitStatus) {
  platform::ExitStatus exited;
  exited.code = 3;
  EXPECT_EQ(debug(exited), "ExitStatus(ExitStatus(3))");
  // Above the signed 32-bit maximum, so this catches a code that turns negative on its way to
  // text.
  exited.code = 0xC0000005u;
  EXPECT_EQ(debug(exited), "ExitStatus(ExitStatus(3221225477))");
  platform::ExitStatus killed;
  // The code stays unset, which is what selects the signal form.
  killed.signal = 9;
  EXPECT_EQ(debug(killed), "ExitStatus(ExitStatus(signal: 9 (SIGKILL)))");
}

}  // namespace
}  // namespace runner
