// Compiled terminfo entries: reading one, and finding the one for a terminal.
//
// A compiled entry (term(5)) is a small binary file: a header of counts, the
// terminal's names, then boolean, number and string capabilities indexed by
// their position in the standard capability list, optionally followed by an
// extended section of user-defined capabilities that carry their own names.
// Both number formats are read: the legacy one with 16-bit numbers and the
// newer one with 32-bit numbers. Every file here is outside input (TERMINFO
// can point anywhere), so the parser checks every count, offset and length
// and refuses what does not fit instead of reading past the end.
//
// The report's terminal sink uses this to learn how to colour text.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/env_lookup.h"

namespace runner {

// Files larger than this are not terminfo entries (real ones are a few KiB).
inline constexpr std::size_t kMaxTerminfoFileSize = 1 << 16;

// One parsed entry. Capabilities are looked up by their short names.
class TerminfoEntry {
 public:
  // The names of the entry's first line, split at '|' (the last one is
  // usually a description).
  std::vector<std::string> names;

  // The boolean / number / string capability `name`, standard or extended;
  // none when the entry does not have it (absent or cancelled). Standard
  // capabilities are known by name only for the few this program uses:
  // numbers cols, lines, colors, pairs; strings sgr0, sgr, op, setaf, setab,
  // setf, setb, bold, and cr, el, cuu1, cuf (the status line's moves);
  // booleans am, xon.
  bool has_flag(std::string_view name) const;
  std::optional<std::int32_t> number(std::string_view name) const;
  std::optional<std::string> string(std::string_view name) const;

  // Raw storage, by standard index. Numbers hold -1 for absent and -2 for
  // cancelled; strings hold none for both.
  std::vector<bool> booleans;
  std::vector<std::int32_t> numbers;
  std::vector<std::optional<std::string>> strings;
  // The extended section, by capability name.
  std::map<std::string, bool, std::less<>> extended_booleans;
  std::map<std::string, std::int32_t, std::less<>> extended_numbers;
  std::map<std::string, std::string, std::less<>> extended_strings;
};

// Parses the bytes of a compiled entry. None when they are not one: a wrong
// magic number, a negative or oversized count, or any section running past
// the end of the data. A string whose offset lies outside the string table,
// or that has no terminating NUL inside it, reads as absent.
std::optional<TerminfoEntry> parse_terminfo(std::string_view data);

// The directories searched for entries, in order: TERMINFO if set; then
// either TERMINFO_DIRS split at ':' (an empty element meaning
// /usr/share/terminfo), or $HOME/.terminfo (when HOME is set),
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo and
// /boot/system/data/terminfo.
std::vector<std::string> terminfo_search_dirs(const EnvLookup& env);

// The path of the first entry file for `term` in `dirs`: in each existing
// directory, <dir>/<first char>/<term>, then <dir>/<hex of first char>/<term>.
// None when no file is found, or when `term` could step out of a directory
// (empty, ".", "..", or holding '/', '\\' or NUL).
std::optional<std::string> find_terminfo_file(std::string_view term,
                                              const std::vector<std::string>& dirs);

// Reads and parses one entry file; none when it cannot be read, is not a
// regular file (a FIFO or device is refused, never waited on), is larger
// than kMaxTerminfoFileSize, or does not parse.
std::optional<TerminfoEntry> read_terminfo_file(const std::string& path);

// The entry for the terminal named by TERM: the first file found is the
// answer, and when it is unusable there is no entry (no later directory is
// tried). None also when TERM is unset.
std::optional<TerminfoEntry> load_terminfo(const EnvLookup& env);

}  // namespace runner
