// Path conventions of the platform (separator, executable suffix) and the
// few helpers that take paths apart and put them together as text.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>

namespace platform {

#if defined(_WIN32)
inline constexpr bool kIsWindows = true;
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kExeSuffix = ".exe";
inline constexpr std::string_view kTargetTriple = "x86_64-pc-windows-gnu";
#else
inline constexpr bool kIsWindows = false;
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kExeSuffix = "";
inline constexpr std::string_view kTargetTriple = "x86_64-unknown-linux-gnu";
#endif
// kIsWindows: whether this is the Windows build, for the few tests whose
// checks differ there (POSIX modes, signals).
// kTargetTriple: the build target, as launcher variables name it
// (BUILD_TARGET_<TRIPLE>_RUNNER, upper-cased, "-" as "_").

// `path` with every '/' written as the platform's separator.
inline std::string to_native_separators(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = kPathSeparator;
  }
  return out;
}

// `dir` joined with `name` by the platform's separator.
inline std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/' && out.back() != kPathSeparator) out += kPathSeparator;
  out += name;
  return out;
}

// The separators a path may hold: '/' everywhere, '\\' too on Windows.
inline constexpr std::string_view kPathSeparators = kIsWindows ? "/\\" : "/";

// The folder part of `path`: everything before its last separator, "." when
// it has none ("a/b/c" gives "a/b", "c" gives ".").
inline std::string parent_path(std::string_view path) {
  const auto cut = path.find_last_of(kPathSeparators);
  return cut == std::string_view::npos ? std::string(".") : std::string(path.substr(0, cut));
}

// The last component of `path`: everything after its last separator, the
// whole path when it has none.
inline std::string file_name(std::string_view path) {
  const auto cut = path.find_last_of(kPathSeparators);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace platform
