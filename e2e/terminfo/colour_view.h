// What a terminal entry says about colours, as the report uses it, in one
// comparable value: the differential test computes it once with our terminfo
// reader and expander and once with the system's ncurses, and compares.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace terminfo_check {

// The colour-related answers of one entry. Strings are the bytes that would
// be written to a terminal (parameters expanded, padding dropped); none when
// the entry lacks the capability.
struct ColourView {
  int colors = -1;                                  // raw `colors`; -1 absent
  std::array<std::optional<std::string>, 3> setaf;  // setaf with 1, 2, 3
  std::optional<std::string> reset;                 // first of sgr0, sgr, op
  bool operator==(const ColourView&) const = default;
};

// One line for people and scripts: COLORS SETAF1 SETAF2 SETAF3 RESET, each
// string as lower-case hex bytes, "-" when absent and "empty" when present
// but empty.
std::string describe(const ColourView& view);

// Our reader and expander on the compiled entry at `path`; none when the file
// cannot be read or parsed.
std::optional<ColourView> our_view(const std::string& path);

// What ncurses answers for entry `name` found in the terminfo directory
// `dir`, the way `tput -T name` sees it: the entry is loaded with TERMINFO
// set to `dir`, each string expanded with tparm and written through tputs
// (which drops padding on a slow-less, non-terminal output), the reset
// capabilities with all nine parameters 0. None when ncurses refuses the
// entry (not found, or a generic entry that it will not set up); hard-copy
// entries load with a complaint, as tput accepts them. Changes TERMINFO and
// unsets TERMINFO_DIRS and HOME; not thread-safe (ncurses keeps the current
// terminal in a global).
std::optional<ColourView> ncurses_view(const std::string& dir, const std::string& name);

}  // namespace terminfo_check
