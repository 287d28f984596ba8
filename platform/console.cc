/*
 * Converts between palette colours and console attribute bits, which hold red and blue in swapped
 * places, and includes the platform's console object.
 */
#include "platform/console.h"

#include <cstdio>

namespace platform {

std::uint16_t palette_to_attribute(int color) {
  // The unsigned mask wraps negative colours too: 17 becomes 1 and -1 becomes 15.
  const unsigned c = static_cast<unsigned>(color) & 15u;
  std::uint16_t bits = 0;
  if (c & 1u) bits |= kAttrRed;
  if (c & 2u) bits |= kAttrGreen;
  if (c & 4u) bits |= kAttrBlue;
  if (c & 8u) bits |= kAttrIntensity;
  return bits;
}

int attribute_to_palette(std::uint16_t bits) {
  int color = 0;
  if (bits & kAttrRed) color |= 1;
  if (bits & kAttrGreen) color |= 2;
  if (bits & kAttrBlue) color |= 4;
  if (bits & kAttrIntensity) color |= 8;
  return color;
}

std::uint16_t console_attributes(int foreground, int background) {
  // Red on blue, (1, 4), gives 0x4 | (0x1 << 4) = 0x14.
  return static_cast<std::uint16_t>(palette_to_attribute(foreground) |
                                    (palette_to_attribute(background) << 4));
}

}  // namespace platform

#if defined(_WIN32)
#include "platform/console_win32.inc"
#else
#include "platform/console_posix.inc"
#endif
