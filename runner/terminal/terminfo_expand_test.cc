/*
 * Checks capability expansion and padding removal by comparing exact output bytes. Most tests are
 * tables of program, parameters and wanted text that check runs one after another, each row as an
 * independent expansion. Variables that persist between calls, the stack limit and the output
 * limit need state or generated programs, so they are tested by direct calls.
 */
#include "runner/terminal/terminfo_expand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner {
namespace {

// The program is a C string, so it ends at its first NUL; the parameters fill %p1 onwards.
struct Case {
  const char* cap;
  std::vector<int> params;
  std::string want;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a failure. No TparmVars is
    // passed, so static variables start at zero in each row.
    EXPECT_EQ(tparm_expand(c.cap, c.params), c.want) << "cap: " << c.cap;
  }
}

TEST(TparmExpand, RealColourCapabilities) {
  // Three ranges: below 8 prints 3 and the number, below 16 prints 9 and the number minus 8 (9
  // gives 91), and the rest use the 38;5;n form.
  const char* xterm256 = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  check({
      {"\x1b[3%p1%dm", {1}, "\x1b[31m"},
      {xterm256, {2}, "\x1b[32m"},
      {xterm256, {9}, "\x1b[91m"},
      {xterm256, {100}, "\x1b[38;5;100m"},
      {"\x1b[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
      {"\x1b(B\x1b[m", {}, "\x1b(B\x1b[m"},
  });
}

TEST(TparmExpand, NumberFormats) {
  check({
      {"%p1%d", {-42}, "-42"},
      {"%p1%2d|", {5}, " 5|"},
      {"%p1%03d", {5}, "005"},
      {"%p1%:-03d|", {5}, "5  |"},
      {"%p1%02x", {10}, "0a"},
      {"%p1%:-3d|", {5}, "5  |"},
      {"%p1%o", {8}, "10"},
      {"%p1%X", {255}, "FF"},
      {"%p1%#x", {255}, "0xff"},
      {"%p1%.3d", {7}, "007"},
      {"%p1% d", {7}, " 7"},
      {"%p1%x", {-1}, "ffffffff"},
      // A width past the limit drops the whole spec instead of printing it.
      {"%p1%99999d", {1}, "1"},
      {"%p1%%", {1}, "%"},
  });
}

// %l pops its operand as a string, so the number 5 counts as empty text and the length pushed is
// 0.
TEST(TparmExpand, CharactersAndConstants) {
  check({
      {"%{65}%c", {}, "A"},
      {"%'x'%c", {}, "x"},
      {"%p1%c", {0}, "\x80"},  // NUL would end the string on a terminal
      {"%{12}%{30}%+%d", {}, "42"},
      {"%p1%l%d", {5}, "0"},  // a number has no string length
      {"[%p1%s]", {5}, "[]"},
      {"[%p1%3s]", {5}, "[   ]"},
  });
}

// The division rows build -1 as 0 minus 1 because %{..} reads digits only. The lowest int is
// written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
TEST(TparmExpand, Arithmetic) {
  check({
      {"%p1%p2%-%d", {10, 3}, "7"},
      {"%p1%p2%/%d", {7, 2}, "3"},
      {"%p1%p2%/%d", {7, 0}, "0"},
      {"%p1%p2%m%d", {7, 3}, "1"},
      {"%p1%p2%m%d", {7, 0}, "0"},
      {"%p1%p2%*%d", {6, 7}, "42"},
      {"%p1%p2%&%d", {6, 3}, "2"},
      {"%p1%p2%|%d", {6, 3}, "7"},
      {"%p1%p2%^%d", {6, 3}, "5"},
      {"%p1%!%d", {0}, "1"},
      {"%p1%~%d", {0}, "-1"},
      {"%p1%p2%=%d", {3, 3}, "1"},
      {"%p1%p2%<%d", {2, 3}, "1"},
      {"%p1%p2%>%d", {2, 3}, "0"},
      {"%p1%p2%A%d", {1, 0}, "0"},
      {"%p1%p2%O%d", {1, 0}, "1"},
      // Overflow wraps instead of being undefined.
      {"%{2147483647}%{1}%+%d", {}, "-2147483648"},
      {"%p1%{0}%{1}%-%/%d", {-2147483647 - 1}, "-2147483648"},
      {"%p1%{0}%{1}%-%m%d", {-2147483647 - 1}, "0"},
  });
}

TEST(TparmExpand, Conditionals) {
  const char* chain = "%?%p1%t1%e%p2%t2%e3%;";
  // With {0, 1} the outer skip must pass the inner "%e" and "%;" before it stops at the outer "%e"
  // and prints C.
  const char* nested = "%?%p1%t%?%p2%tA%eB%;%eC%;.";
  check({
      {chain, {0, 0}, "3"},
      {chain, {1, 0}, "1"},
      {chain, {0, 1}, "2"},
      {nested, {1, 1}, "A."},
      {nested, {1, 0}, "B."},
      {nested, {0, 1}, "C."},
  });
}

TEST(TparmExpand, Variables) {
  // The second row repeats %i, yet both parameters go from 1 to 2 only.
  check({{"%p1%Pa%ga%ga%+%d", {4}, "8"}, {"%i%i%p1%d%p2%d", {1, 1}, "22"}});

  TparmVars vars;
  const std::vector<int> seven{7};
  // Stores 7 in both Z and z without printing; the next call sees which of them survived.
  EXPECT_EQ(tparm_expand("%p1%PZ%p1%Pz", seven, &vars), "");
  // Static variables live as long as the caller's TparmVars; dynamic ones
  // start at zero in every expansion.
  EXPECT_EQ(tparm_expand("%gZ%d,%gz%d", {}, &vars), "7,0");
  EXPECT_EQ(tparm_expand("%gZ%d", {}), "0");
}

// In the last row the second '.' invalidates the whole format, so 5 prints plainly. "%t%d" pops 0
// as its condition and skips to the end.
TEST(TparmExpand, MalformedProgramsEndSanely) {
  check({
      {"%d%d", {}, "00"},  // popping an empty stack gives 0
      {"ab%", {}, "ab"},
      {"a%zb", {}, "ab"},  // unknown codes do nothing
      {"%p", {}, ""},
      {"%p0%d", {}, "0"},
      {"%'", {}, ""},
      {"%{12", {}, ""},
      {"%P", {}, ""},
      {"%g", {}, ""},
      {"%?%p1%tyes", {0}, ""},
      {"x%eskipped", {}, "x"},
      {"%t%d", {}, ""},
      {"%:", {}, ""},
      {"%p1%1.2.3d", {5}, "5"},
  });
  // More pushes than the stack holds are dropped.
  std::string many;
  for (int i = 0; i < 25; ++i) many += "%{" + std::to_string(i) + "}";
  // Values 0 to 19 fill the twenty places and 20 to 24 are dropped, so the top is 19.
  EXPECT_EQ(tparm_expand(many + "%d", {}), "19");
}

TEST(TparmExpand, OutputIsBounded) {
  std::string huge;
  // Unbounded, this would give nearly ten million bytes. Six fields make 59994, the seventh passes
  // 65536, and the excess is trimmed.
  for (int i = 0; i < 1000; ++i) huge += "%p1%9999d";
  EXPECT_LE(tparm_expand(huge, std::vector<int>{1}).size(), std::size_t{1} << 16);
}

TEST(StripPadding, RemovesDelaySpecifications) {
  struct PadCase {
    const char* in;
    const char* want;
  };
  for (const PadCase& c : std::vector<PadCase>{
           {"a$<5>b", "ab"},
           {"$<2.5*/>x", "x"},
           {"\x1b[m$<20/>", "\x1b[m"},
           {"$<.5>", ""},
           {"$<>x", "$<>x"},  // no delay inside: kept
           {"$<5", "$<5"},    // never closed: kept
           {"$x$", "$x$"},
           {"cost $5", "cost $5"},
       }) {
    // The result is a std::string compared with a C string, so the contents are compared, not
    // pointers.
    EXPECT_EQ(strip_padding(c.in), c.want) << "input: " << c.in;
  }
}

TEST(ExpandCapability, ExpandsThenStrips) {
  // The delay mark is plain text to the expander and vanishes only in the second pass.
  EXPECT_EQ(expand_capability("\x1b[3%p1%dm$<2>", std::vector<int>{3}), "\x1b[33m");
}

}  // namespace
}  // namespace runner
