// What every scenario opens with and undoes at its end, in reverse order:
// the suite lock, a fresh temporary home, and the guard over the product's
// variables pointing at that home with the forced version.
//
//   ScenarioFrame frame;              // lock, home, guard
//   const TempHome& tmp = frame.tmp;
//
// Members are destroyed in reverse order of declaration, so on return and
// on a failed check alike the guard restores the environment first, then the
// home is removed, then the lock released.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "runner/failure.h"
#include "runner/message.h"
#include "tests/primer_first_run/env_guard.h"
#include "tests/primer_first_run/env_lock.h"
#include "tests/primer_first_run/envelope.h"
#include "tests/primer_first_run/hook.h"
#include "tests/primer_first_run/sentinel.h"
#include "tests/primer_first_run/temp_home.h"

namespace primer {

// The case-sensitive substring test behind every check on output.
inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A failure message showing an output text by reference, so that the output
// is not copied into the message first: `"got: " + stdout_text` as a check's
// message.
inline runner::Message operator+(std::string text, const OutputText& shown_text) {
  return std::move(text) + runner::shown(shown_text);
}
inline runner::Message operator+(runner::Message message, const OutputText& shown_text) {
  return std::move(message) + runner::shown(shown_text);
}

struct ScenarioFrame {
  // A home that cannot be created ends the scenario with the failed-result
  // notice, after which only the lock is released.
  ScenarioFrame()
      : lock(ENV_LOCK.lock()),
        tmp(runner::require_ok(TempHome::create())),
        guard(tmp.path(), tmp.path(), std::string(OVERRIDE_VERSION)) {}

  std::unique_lock<std::mutex> lock;
  TempHome tmp;
  EnvGuard guard;
};

}  // namespace primer
