// The product's sentinel file, last-seen-version.json, directly in its home:
// where it lies, how the suite seeds it, and how the suite reads it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace primer {

// An optional text that reads well in checks:
// RUNNER_ASSERT(read_sentinel_file(tmp.path()).is_none()).
class MaybeText : public std::optional<std::string> {
 public:
  using std::optional<std::string>::optional;
  MaybeText(std::optional<std::string> value)  // NOLINT: implicit on purpose
      : std::optional<std::string>(std::move(value)) {}
  bool is_none() const { return !has_value(); }
  bool is_some() const { return has_value(); }
  friend bool operator==(const MaybeText& a, const MaybeText& b) {
    return static_cast<const std::optional<std::string>&>(a) ==
           static_cast<const std::optional<std::string>&>(b);
  }
};

// `home` joined with "last-seen-version.json".
std::string sentinel_path(const std::string& home);

// Writes {"version":"<version>"} (no white space, no line feed) to the
// sentinel path of `home`, creating or replacing the file; the home must
// exist. Ends the scenario with the failed-result notice when it cannot.
void write_sentinel_file(const std::string& home, std::string_view version);

// The sentinel's whole content, or none when it cannot be read for any
// reason (missing, a directory, no access) or is not valid UTF-8. Neither
// parsed nor trimmed. Never fails.
MaybeText read_sentinel_file(const std::string& home);

}  // namespace primer
