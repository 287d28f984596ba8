// How runner code reads the environment: through a lookup function, so that
// tests can hand in a fixed environment instead of the process's own. The
// run reads it once, at its entry (read_settings, settings.h); the child
// protocol of process mode reads its own entries (isolation.h).
#pragma once

#include "platform/requires_cxx20.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/env.h"

namespace runner {

// The variable as text: unset, its value, or a value that is not text.
using EnvLookup = std::function<platform::EnvText(std::string_view name)>;

// Reads the process environment.
inline EnvLookup process_env() {
  return [](std::string_view name) { return platform::get_env_text(name); };
}

// The variable's value when it is text; none when it is unset or not text.
// For what is no setting of ours (the terminal's description) and the child
// protocol's own entries; settings are read with setting_text (settings.h),
// which refuses a value that is not text.
inline std::optional<std::string> env_text(const EnvLookup& env, std::string_view name) {
  platform::EnvText text = env(name);
  if (text.kind != platform::EnvText::Kind::kText) return std::nullopt;
  return std::move(text.value);
}

}  // namespace runner
