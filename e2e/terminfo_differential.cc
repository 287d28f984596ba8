// Prints what the report's terminfo code makes of compiled entries, in a form
// that a script can compare with the system's own terminfo tools.
//
// Reads entry file paths from standard input, one a line, and prints for each
//   PATH COLORS SETAF1 SETAF2 SETAF3 RESET
// where COLORS is the entry's raw `colors` number (-1 when absent), each
// SETAFn is the expansion of setaf with n, and RESET the expansion of the
// first of sgr0, sgr and op, all as lower-case hex bytes ("-" for an absent
// capability, "empty" for one that expands to nothing). An entry that does
// not parse prints "PATH unreadable".
#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "runner/report/terminfo.h"
#include "runner/report/terminfo_expand.h"

namespace {

std::string hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "-";
  if (bytes->empty()) return "empty";
  constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : *bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> expand(const std::optional<std::string>& cap, std::span<const int> params) {
  if (!cap) return std::nullopt;
  return runner::expand_capability(*cap, params);
}

}  // namespace

int main() {
  std::string path;
  while (std::getline(std::cin, path)) {
    const auto entry = runner::read_terminfo_file(path);
    if (!entry) {
      std::cout << path << " unreadable\n";
      continue;
    }
    std::cout << path << ' ' << entry->number("colors").value_or(-1);
    const auto setaf = entry->string("setaf");
    for (int n = 1; n <= 3; ++n) {
      const std::array<int, 1> params{n};
      std::cout << ' ' << hex(expand(setaf, params));
    }
    std::optional<std::string> reset;
    for (const char* cap : {"sgr0", "sgr", "op"}) {
      if ((reset = entry->string(cap))) break;
    }
    std::cout << ' ' << hex(expand(reset, {})) << '\n';
  }
  return std::cout.good() ? 0 : 1;
}
