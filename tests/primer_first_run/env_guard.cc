/*
 * Swaps three environment variables for the lifetime of a guard object. The constructor records
 * the old values and then applies the new ones through helpers that report a failed change as a
 * test failure. The destructor walks the same name table to put the old values back.
 */
#include "tests/primer_first_run/env_guard.h"

#include "platform/env.h"
#include "runner/failure.h"

namespace primer {
namespace {

// The index links a name to its slot in `saved_`, and the constructor also picks names by index,
// so the order matters.
constexpr const char* kGuarded[3] = {"ZIR_HOME", "CLAUDE_PLUGIN_ROOT", "ZIR_OVERRIDE_PKG_VERSION"};

// The default argument is evaluated at the call, so a failure points to the calling line and not
// to this helper.
void set_or_fail(std::string_view name, std::string_view value,
                 std::source_location loc = std::source_location::current()) {
  if (platform::Status s = platform::set_env(name, value); !s) {
    runner::fail_at(runner::Location::from(loc),
                    "failed to set environment variable `" + runner::debug(name) + "` to `" +
                        runner::debug(value) + "`: " + s.error().plain());
  }
}

void remove_or_fail(std::string_view name,
                    std::source_location loc = std::source_location::current()) {
  if (platform::Status s = platform::unset_env(name); !s) {
    runner::fail_at(runner::Location::from(loc), "failed to remove environment variable `" +
                                                     runner::debug(name) +
                                                     "`: " + s.error().plain());
  }
}

}  // namespace

EnvGuard::EnvGuard(std::string_view home, std::string_view plugin_root,
                   std::optional<std::string> override_version) {
  // All three are read before the first change, so no new value can be saved as an old one.
  for (int i = 0; i < 3; ++i) saved_[i] = platform::get_env(kGuarded[i]);
  set_or_fail(kGuarded[0], home);
  set_or_fail(kGuarded[1], plugin_root);
  if (override_version) {
    set_or_fail(kGuarded[2], *override_version);
  } else {
    remove_or_fail(kGuarded[2]);
  }
}

// Restoring cannot fail for names and values that were set before.
EnvGuard::~EnvGuard() {
  for (int i = 0; i < 3; ++i) {
    // This tests presence, not content: a saved empty string is set back as empty, not removed.
    if (saved_[i]) {
      (void)platform::set_env(kGuarded[i], *saved_[i]);
    } else {
      (void)platform::unset_env(kGuarded[i]);
    }
  }
}

}  // namespace primer
