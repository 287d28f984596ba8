// Path conventions of the platform: separator and executable suffix.
#pragma once

#include <string>
#include <string_view>

namespace platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kExeSuffix = ".exe";
inline constexpr std::string_view kTargetTriple = "x86_64-pc-windows-gnu";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kExeSuffix = "";
inline constexpr std::string_view kTargetTriple = "x86_64-unknown-linux-gnu";
#endif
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

}  // namespace platform
