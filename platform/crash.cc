#include "platform/crash.h"

#include <utility>

#include "platform/stdio.h"

namespace platform {
namespace {

// Appends `text` to the cause's text, cutting it at the array's end.
void append_text(CrashCause& cause, std::string_view text) noexcept {
  std::size_t at = 0;
  while (at + 1 < sizeof cause.text && cause.text[at] != '\0') ++at;
  for (char c : text) {
    if (at + 1 >= sizeof cause.text) break;
    cause.text[at++] = c;
  }
  cause.text[at] = '\0';
}

// "0x" and eight upper-case hex digits: the Windows exception codes.
[[maybe_unused]] void append_hex(CrashCause& cause, std::uint32_t value) noexcept {
  char digits[11] = {'0', 'x'};
  for (int i = 0; i < 8; ++i) {
    const unsigned nibble = (value >> (28 - 4 * i)) & 0xFu;
    digits[2 + i] = static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
  }
  append_text(cause, std::string_view(digits, 10));
}

// Signal numbers without a name of their own.
[[maybe_unused]] void append_decimal(CrashCause& cause, std::uint32_t value) noexcept {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[10];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  append_text(cause, std::string_view(text, static_cast<std::size_t>(n)));
}

}  // namespace
}  // namespace platform

#ifdef _WIN32
#include "platform/crash_win32.inc"
#else
#include "platform/crash_posix.inc"
#endif

namespace platform {

ReportFile::ReportFile(std::unique_ptr<Native> native) : native_(std::move(native)) {}

}  // namespace platform
