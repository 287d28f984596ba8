// How runner code reads environment settings: through a lookup function, so
// that tests can hand in a fixed environment instead of the process's own.
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace runner {

// The value of a variable; none when it is unset or not valid text.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads the process environment.
inline EnvLookup process_env() {
  return [](std::string_view name) { return platform::get_env(name); };
}

}  // namespace runner
