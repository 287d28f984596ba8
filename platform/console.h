// Text colours of the Windows console that standard output writes to.
//
// Where there is no terminfo entry, the report colours its words through the
// console's text attributes instead of escape sequences. This file holds the
// palette-to-attribute mapping (portable, so it is testable anywhere) and the
// console object itself, which only Windows has: on other systems the factory
// answers none and the report writes plain text. The same goes for the
// console's cursor, which the status line moves where no terminfo entry
// says how.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <memory>

namespace platform {

// Attribute bits of a console character cell (the values Windows uses).
inline constexpr std::uint16_t kAttrBlue = 0x1;
inline constexpr std::uint16_t kAttrGreen = 0x2;
inline constexpr std::uint16_t kAttrRed = 0x4;
inline constexpr std::uint16_t kAttrIntensity = 0x8;

// The foreground attribute bits of palette colour `color` (0 black, 1 red,
// 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; 8 to 15 the same
// with intensity). Colours outside 0..15 are taken modulo 16.
std::uint16_t palette_to_attribute(int color);
// The palette colour of foreground attribute bits (the inverse of the above;
// bits other than the low four are ignored).
int attribute_to_palette(std::uint16_t bits);
// A full attribute word: foreground in the low four bits, background in the
// next four.
std::uint16_t console_attributes(int foreground, int background);

// The colours of the console behind standard output. Every change flushes
// C stdio's pending standard output first, so that text written before the
// change keeps the colour it was written in. Changes that the console
// refuses (standard output redirected to a file) are ignored. The destructor
// puts the default colours back if a foreground colour is still set.
class ConsoleColors {
 public:
  virtual ~ConsoleColors() = default;
  // Records `color` as the foreground and applies it with the default background.
  virtual void set_foreground(int color) = 0;
  // Restores the default foreground and background.
  virtual void reset() = 0;
};

// The console colours of standard output, with the console's current colours
// as defaults (white on black when they cannot be read). None on systems
// without console text attributes, and when there is no standard output handle.
std::unique_ptr<ConsoleColors> open_stdout_console();

// The cursor of the console behind standard output, for the status line
// where no terminfo entry says how to move on the screen: the moves go
// through the console API instead of escape sequences. The caller flushes
// what it wrote before each move, so that the move comes after those bytes.
// Every move answers whether the console took it; none throws, so the crash
// handler may take the status line away with them.
class ConsoleCursor {
 public:
  virtual ~ConsoleCursor() = default;
  // To the first column of the cursor's row.
  virtual bool to_line_start() noexcept = 0;
  // Blanks the cursor's row from the cursor to its end; the cursor stays.
  virtual bool clear_to_end() noexcept = 0;
  // Up one row (unless on the first), to `column`.
  virtual bool up_to_column(int column) noexcept = 0;
};

// The cursor of the console that standard output writes to. None when
// standard output is not a console (a pipe, a file, a terminal emulator's
// pipe) and on systems without consoles, whose terminals take escape
// sequences.
std::unique_ptr<ConsoleCursor> open_stdout_console_cursor();

}  // namespace platform
