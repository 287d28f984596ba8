// Compares the report's terminfo reader and expander with the system's
// ncurses on every compiled entry of this machine: the raw `colors` number,
// setaf with 1, 2 and 3, and the reset capability (the first of sgr0, sgr and
// op). Both sides run in this one process; ncurses is the library that tput
// itself uses, so this compares with the real thing at the cost of a file
// read per entry instead of a process per capability.
//
//   terminfo_differential           every entry under the standard directories
//   terminfo_differential PATH...   the entries at these paths (DIR/c/NAME)
//   terminfo_differential --ncurses PATH...
//                                   print ncurses' view of each entry as
//                                   "PATH COLORS SETAF1 SETAF2 SETAF3 RESET"
//                                   (or "PATH refused"), to check it against
//                                   the tput command itself
//
// Prints the number of entries compared and skipped and a line for each
// mismatch; exits 1 when any entry differs, 0 otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/terminfo/colour_view.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDirs[] = {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"};

// Entries live one level down (a/ansi, 61/ansi); aliases are symbolic links
// to them and are left out, anything else is no entry.
std::vector<std::string> installed_entries() {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const char* dir : kDirs) {
    for (const auto& sub : fs::directory_iterator(dir, ec)) {
      if (!sub.is_directory(ec) || sub.is_symlink(ec)) continue;
      for (const auto& file : fs::directory_iterator(sub.path(), ec)) {
        if (file.is_regular_file(ec) && !file.is_symlink(ec)) paths.push_back(file.path().string());
      }
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// DIR/c/NAME split into DIR and NAME.
std::pair<std::string, std::string> split_entry_path(const std::string& path) {
  const fs::path p(path);
  return {p.parent_path().parent_path().string(), p.filename().string()};
}

int print_ncurses(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    const auto [dir, name] = split_entry_path(path);
    const auto theirs = terminfo_check::ncurses_view(dir, name);
    std::cout << path << ' ' << (theirs ? describe(*theirs) : "refused") << '\n';
  }
  return std::cout.good() ? 0 : 1;
}

int compare(const std::vector<std::string>& paths) {
  std::size_t compared = 0, differ = 0;
  std::vector<std::string> refused;
  for (const auto& path : paths) {
    const auto [dir, name] = split_entry_path(path);
    const auto theirs = terminfo_check::ncurses_view(dir, name);
    if (!theirs) {
      refused.push_back(path);
      continue;
    }
    ++compared;
    const auto ours = terminfo_check::our_view(path);
    if (ours && *ours == *theirs) continue;
    ++differ;
    std::cout << "MISMATCH " << path << "\n  ncurses: " << describe(*theirs)
              << "\n  ours:    " << (ours ? describe(*ours) : "unreadable") << '\n';
  }
  // ncurses will not set up generic entries (gn) and tput refuses them too:
  // there is nothing to compare, but they are named so that a vanished
  // comparison shows.
  for (const auto& path : refused) std::cout << "skipped, ncurses refuses " << path << '\n';
  std::cout << "terminfo differential: " << compared << " entries compared, " << refused.size()
            << " skipped, " << differ << " differ\n";
  if (compared == 0) std::cout << "no terminfo entries on this machine: nothing compared\n";
  return differ == 0 && std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "--ncurses") {
    args.erase(args.begin());
    return print_ncurses(args);
  }
  return compare(args.empty() ? installed_entries() : args);
}
