// The process environment: read, set and remove variables, and a snapshot of
// the whole environment for building a child's environment.
//
// Every setting of ours is text: get_env_text tells an unset variable from
// one whose value is not valid text, so that a setting can refuse the
// latter; a path is read with get_env_bytes. None of this is synchronised:
// callers that change the environment serialise among themselves (the
// suite does so with its lock).
#pragma once

#include "platform/requires_cxx20.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

// A variable read as text.
struct EnvText {
  enum class Kind {
    kUnset,    // not set (or a name the system cannot hold)
    kText,     // set, and valid text
    kNotText,  // set, but not UTF-8 (POSIX) or holding an unpaired surrogate (Windows)
  };
  Kind kind = Kind::kUnset;
  // kText: the value. kNotText: the value with each ill-formed part
  // replaced by U+FFFD, to show in a message naming the variable.
  std::string value;

  bool operator==(const EnvText&) const = default;
};

// The variable as text: unset, its value, or a value that is not text.
EnvText get_env_text(std::string_view name);
// The variable's value; none when unset or not valid text.
std::optional<std::string> get_env(std::string_view name);
// The variable's value as the system holds it, for a path, which may be any
// bytes on POSIX; on Windows UTF-16 turned into UTF-8, an unpaired surrogate
// as U+FFFD. None only when unset.
std::optional<std::string> get_env_bytes(std::string_view name);
// Sets or replaces the variable. Fails for a name that is empty or holds "="
// or NUL, and for a value holding NUL.
Status set_env(std::string_view name, std::string_view value);
// Removes the variable; removing an unset variable succeeds.
Status unset_env(std::string_view name);
// Every variable of the process as (name, value), in the system's order.
std::vector<std::pair<std::string, std::string>> env_snapshot();

}  // namespace platform
