// The ncurses side of the differential test. This is the only file that
// includes ncurses' <term.h>, which defines macros named after capabilities
// (lines, columns, tab, ...): it comes after every other header, and the
// code below avoids those names.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "e2e/terminfo/colour_view.h"
#include "platform/env.h"

// clang-format off: must stay after the headers above.
#include <term.h>
// clang-format on

namespace terminfo_check {
namespace {

// setupterm's success value (OK of <curses.h>, which this file does not need).
constexpr int kSetuptermOk = 0;

// tputs writes through a plain function pointer; this is where it goes.
std::string* g_out = nullptr;

int collect(int c) {
  g_out->push_back(static_cast<char>(c));
  return c;
}

// The bytes tput would print for capability `s` after tparm with `first` and
// eight zeros: tputs drops the padding, since the output's speed is 0.
std::string expand(const char* s, long first) {
  std::string out;
  g_out = &out;
  const char* expanded = tparm(s, first, 0L, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  if (expanded != nullptr) tputs(expanded, 1, collect);
  g_out = nullptr;
  return out;
}

std::optional<std::string> string_cap(const char* name, long first) {
  const char* s = tigetstr(name);
  // (char*)-1 means "not a string capability": never for the names used here.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return expand(s, first);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<ColourView> ncurses_view(const std::string& dir, const std::string& name) {
  (void)platform::set_env("TERMINFO", dir);
  (void)platform::unset_env("TERMINFO_DIRS");
  (void)platform::unset_env("HOME");
  // Not a terminal, so no baud rate and no padding; and not standard output,
  // which ncurses swaps for standard error when it is no terminal.
  static const std::unique_ptr<std::FILE, FileCloser> null_out(std::fopen("/dev/null", "w"));
  if (!null_out) return std::nullopt;

  int errret = 0;
  const int rc = setupterm(name.c_str(), fileno(null_out.get()), &errret);
  // tput gives up only when errret says "not found / generic" (0) or
  // "no database" (-1); a hard-copy entry fails with errret 1 but stays set
  // up, and tput goes on with it.
  if (rc != kSetuptermOk && errret <= 0) return std::nullopt;
  if (cur_term == nullptr) return std::nullopt;

  ColourView view;
  view.colors = tigetnum("colors");
  for (long n = 1; n <= 3; ++n) {
    view.setaf[static_cast<std::size_t>(n - 1)] = string_cap("setaf", n);
  }
  for (const char* cap : {"sgr0", "sgr", "op"}) {
    if ((view.reset = string_cap(cap, 0))) break;
  }
  del_curterm(cur_term);
  return view;
}

}  // namespace terminfo_check
