// Our side of the differential test, and the shared rendering of a view.
#include "e2e/terminfo/colour_view.h"

#include <array>
#include <span>

#include "runner/terminal/terminfo.h"
#include "runner/terminal/terminfo_expand.h"

namespace terminfo_check {
namespace {

// The two words for missing and empty keep each field non-blank, so a described line always splits
// into five parts at its spaces.
std::string hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "-";
  if (bytes->empty()) return "empty";
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Unsigned matters: byte 0x9b gives indexes 9 and 11, so "9b", while a negative char would index
  // before the table.
  for (unsigned char c : *bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> expand(const std::optional<std::string>& cap,
                                  std::span<const int> params) {
  if (!cap) return std::nullopt;
  return runner::expand_capability(*cap, params);
}

}  // namespace

std::string describe(const ColourView& view) {
  std::string line = std::to_string(view.colors);
  for (const auto& s : view.setaf) line += ' ' + hex(s);
  return line + ' ' + hex(view.reset);
}

std::optional<ColourView> our_view(const std::string& path) {
  const auto entry = runner::read_terminfo_file(path);
  if (!entry) return std::nullopt;
  ColourView view;
  // tigetnum also answers -1 for an absent number, so both sides compare equal then.
  view.colors = entry->number("colors").value_or(-1);
  const auto setaf = entry->string("setaf");
  for (int n = 1; n <= 3; ++n) {
    const std::array<int, 1> params{n};
    view.setaf[static_cast<std::size_t>(n - 1)] = expand(setaf, params);
  }
  // The first capability present wins, even if it expands to nothing; ncurses_view must keep the
  // same order.
  for (const char* cap : {"sgr0", "sgr", "op"}) {
    if (const auto s = entry->string(cap)) {
      // No parameters are passed here, whereas ncurses_view passes nine zeros.
      view.reset = expand(s, {});
      break;
    }
  }
  return view;
}

}  // namespace terminfo_check
