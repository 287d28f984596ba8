// What every scenario opens with and undoes at its end, in reverse order:
// the suite lock, a fresh temporary home, and the guard over the product's
// variables pointing at that home with the forced version.
//
//   ScenarioFrame frame;              // lock, home, guard
//   const TempHome& tmp = frame.tmp;
//
// On return and on a failed check alike the guard restores the environment
// first, then the home is removed, then the lock released. A home that cannot
// be removed whole fails the scenario: a notice names the home and the first
// error, on a scenario that had passed and on one that had already failed.
#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <source_location>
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
// message. Bytes that the text hands on are taken by the notice.
inline runner::Message operator+(runner::Message message, const OutputText& shown_text) {
  if (platform::Bytes* bytes = shown_text.handed())
    return std::move(message) + runner::handed(*bytes);
  return std::move(message) + runner::shown(shown_text);
}
inline runner::Message operator+(std::string text, const OutputText& shown_text) {
  return runner::Message(std::move(text)) + shown_text;
}

struct ScenarioFrame {
  // A home that cannot be created ends the scenario with the failed-result
  // notice, after which only the lock is released. `where` (the scenario's
  // line) is the position a notice about a home left behind points at.
  explicit ScenarioFrame(std::source_location where = std::source_location::current())
      : lock(ENV_LOCK.lock()),
        tmp(runner::require_ok(TempHome::create())),
        guard(std::in_place, tmp.path(), tmp.path(), std::string(OVERRIDE_VERSION)),
        where_(runner::Location::from(where)),
        unwinding_(std::uncaught_exceptions()) {}

  // Restores the environment, then removes the home. When the home stays, a
  // scenario that was passing fails here; one already failing (unwinding)
  // gets the notice added to its output, as a second exception cannot go.
  ~ScenarioFrame() noexcept(false) {
    guard.reset();
    const platform::Status removed = tmp.remove();
    if (removed) return;
    const std::string message =
        "temporary home left behind: " + tmp.path() + ": " + removed.error().render();
    if (std::uncaught_exceptions() > unwinding_) {
      runner::write_failure_notice(where_, message);
    } else {
      runner::fail_at(where_, message);
    }
  }

  std::unique_lock<std::mutex> lock;
  TempHome tmp;
  std::optional<EnvGuard> guard;

 private:
  runner::Location where_;
  int unwinding_;
};

}  // namespace primer
