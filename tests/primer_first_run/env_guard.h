// The guard over the product's variables in the test process: sets the
// product home, the plugin root and the forced version for the scenario and
// puts back what was there before when the scenario ends.
//
// The child's own environment is built separately (hook.h); this guard keeps
// the test process consistent with it while a scenario holds ENV_LOCK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace primer {

class EnvGuard {
 public:
  // Saves ZIR_HOME, CLAUDE_PLUGIN_ROOT and ZIR_OVERRIDE_PKG_VERSION (in that
  // order; a value that is unset or not valid UTF-8 is saved as absent), then
  // sets ZIR_HOME to `home`, CLAUDE_PLUGIN_ROOT to `plugin_root`, and
  // ZIR_OVERRIDE_PKG_VERSION to `override_version`, or removes it when none.
  // A failed change ends the scenario with "failed to set environment
  // variable `{name}` to `{value}`: {error}" (or "failed to remove ..."), and
  // what was already set stays set. The caller holds ENV_LOCK.
  EnvGuard(std::string_view home, std::string_view plugin_root,
           std::optional<std::string> override_version);
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  // For each of the three variables in order: removes it when its saved
  // value is absent, else sets it back, whatever it holds now. A failure
  // here can only be ignored: it happens during unwinding.
  ~EnvGuard();

 private:
  std::optional<std::string> saved_[3];
};

}  // namespace primer
