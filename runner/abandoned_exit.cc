#include "runner/abandoned_exit.h"

#include <cstdio>
#include <vector>

#include "runner/test.h"

namespace runner {
namespace {

std::vector<void (*)() noexcept>& abandoned_exit_handlers() {
  // Filled during static initialisation, so built on first use.
  static std::vector<void (*)() noexcept> handlers;
  return handlers;
}

}  // namespace

void on_abandoned_exit(void (*fn)() noexcept) { abandoned_exit_handlers().push_back(fn); }

void run_abandoned_exit_handlers() {
  std::fflush(nullptr);
  const auto& handlers = abandoned_exit_handlers();
  for (auto fn = handlers.rbegin(); fn != handlers.rend(); ++fn) (*fn)();
}

}  // namespace runner
