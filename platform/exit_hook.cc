// Exit hook: the registration with the C runtime is in the platform .inc.
#include "platform/exit_hook.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<ExitHook> g_exit_hook{nullptr};

// Called by the runtime's handlers with the exit's cause.
void call_exit_hook(const CrashCause& cause) noexcept {
  if (const ExitHook hook = g_exit_hook.load()) hook(cause);
}

// "exit(" and the status in decimal, then ")".
[[maybe_unused]] CrashCause exit_cause(int status) noexcept {
  CrashCause cause;
  cause.code = static_cast<std::uint32_t>(status);
  char text[24] = "exit(";
  std::size_t at = 5;
  unsigned value = status < 0 ? 0u - static_cast<unsigned>(status) : static_cast<unsigned>(status);
  if (status < 0) text[at++] = '-';
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) text[at++] = digits[--n];
  text[at++] = ')';
  for (std::size_t i = 0; i < at; ++i) cause.text[i] = text[i];
  return cause;
}

CrashCause named_cause(const char* text) noexcept {
  CrashCause cause;
  for (std::size_t i = 0; text[i] != '\0' && i + 1 < sizeof cause.text; ++i) {
    cause.text[i] = text[i];
  }
  return cause;
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/exit_hook_win32.inc"
#else
#include "platform/exit_hook_posix.inc"
#endif

namespace platform {

Status install_exit_hook(ExitHook hook) {
  if (auto s = register_exit_handlers(); !s) return s;
  g_exit_hook.store(hook);
  return {};
}

}  // namespace platform
