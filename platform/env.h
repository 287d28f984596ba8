// The process environment: read, set and remove variables, and a snapshot of
// the whole environment for building a child's environment.
//
// A value that is not valid UTF-8 reads as unset, since every setting of
// ours is text; a path is read with get_env_bytes. None of this is
// synchronised: callers that change the environment serialise among
// themselves (the suite does so with its lock).
#pragma once

#include "platform/requires_cxx20.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

// The variable's value; none when unset or not valid UTF-8.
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
