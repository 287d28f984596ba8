#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"

namespace platform {
namespace {

TEST(ConsoleAttributes, PaletteMapping) {
  struct Case {
    int color;
    std::uint16_t bits;
  };
  // Spelled with the named bits, so swapping red and blue shows: 1 must give 0x4 and 4 must give
  // 0x1.
  constexpr Case kCases[] = {
      {0, 0},
      {1, kAttrRed},
      {2, kAttrGreen},
      {3, kAttrRed | kAttrGreen},
      {4, kAttrBlue},
      {5, kAttrRed | kAttrBlue},
      {6, kAttrGreen | kAttrBlue},
      {7, kAttrRed | kAttrGreen | kAttrBlue},
      {9, kAttrRed | kAttrIntensity},
      {15, kAttrRed | kAttrGreen | kAttrBlue | kAttrIntensity},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(palette_to_attribute(c.color), c.bits) << c.color;
    EXPECT_EQ(attribute_to_palette(c.bits), c.color) << c.color;
  }
  // The round trip also reaches the colours the table leaves out: 8 and 10 to 14.
  for (int color = 0; color < 16; ++color) {
    EXPECT_EQ(attribute_to_palette(palette_to_attribute(color)), color);
  }
}

TEST(ConsoleAttributes, BackgroundInTheNextFourBits) {
  EXPECT_EQ(console_attributes(7, 0), 0x07);  // white on black
  EXPECT_EQ(console_attributes(1, 4), kAttrRed | (kAttrBlue << 4));
  // Colour 8 is intensity alone, so the word is 0x2 | 0x80 = 0x82.
  EXPECT_EQ(console_attributes(2, 8), kAttrGreen | (kAttrIntensity << 4));
}

// Standard output under ctest is a pipe: there is no console cursor to
// move, so no status line is drawn through one (on Windows, under Wine).
TEST(ConsoleCursor, NoneWhereStandardOutputIsNoConsole) {
  if (stdout_is_terminal()) GTEST_SKIP() << "standard output is a terminal here";
  EXPECT_EQ(open_stdout_console_cursor(), nullptr);
}

}  // namespace
}  // namespace platform
