/*
 * Compares whole diffs of small texts, then checks that texts over the line limit fall back to
 * listing both sides in full.
 */
#include "runner/line_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

struct DiffCase {
  const char* name;
  const char* left;
  const char* right;
  const char* diff;
};

// The inputs mix texts with and without a final line break; the diff ends its last line with one
// either way.
constexpr DiffCase kCases[] = {
    {"same", "a\nb\n", "a\nb\n", "  a\n  b\n"},
    {"one line changed", "a\nb\nc", "a\nB\nc", "  a\n- b\n+ B\n  c\n"},
    {"line added at the end", "a", "a\nb", "  a\n+ b\n"},
    {"line removed at the start", "x\na\nb", "a\nb", "- x\n  a\n  b\n"},
    {"empty against text", "", "a\n", "+ a\n"},
    {"nothing shared", "a\nb", "c", "- a\n- b\n+ c\n"},
    // The longest common part is kept: b and c, not the lone a.
    {"moved line", "a\nb\nc", "b\nc\na", "- a\n  b\n  c\n+ a\n"},
};

TEST(LineDiff, Cases) {
  for (const DiffCase& c : kCases) {
    EXPECT_EQ(line_diff(c.left, c.right), c.diff) << c.name;
  }
}

TEST(LineDiff, VeryLongTextsShowEveryLineOnBothSides) {
  std::string left;
  std::string right;
  // 5000 lines exceed the limit of 4096. Both texts are equal, so an ordinary diff would begin
  // with "  l0" instead of "- l0".
  for (int i = 0; i < 5000; ++i) {
    left += "l" + std::to_string(i) + "\n";
    right += "l" + std::to_string(i) + "\n";
  }
  const std::string diff = line_diff(left, right);
  EXPECT_EQ(diff.substr(0, 5), "- l0\n");
  EXPECT_NE(diff.find("+ l4999\n"), std::string::npos);
}

}  // namespace
}  // namespace runner
