// Interrupt watching: the system side is in the platform .inc.
#include "platform/interrupt.h"

#include <atomic>

#include "platform/process.h"

namespace platform {
namespace {

// The first interrupt taken; -1 for none (a Windows Ctrl-C is event 0).
std::atomic<int> g_interrupt_taken{-1};

void note_interrupt_taken(int interrupt) noexcept { g_interrupt_taken.store(interrupt); }

}  // namespace

std::optional<int> interrupt_taken() noexcept {
  const int taken = g_interrupt_taken.load();
  if (taken == -1) return std::nullopt;
  return taken;
}

}  // namespace platform

#if defined(_WIN32)
#include "platform/interrupt_win32.inc"
#else
#include "platform/interrupt_posix.inc"
#endif
