#include "platform/thread.h"

#include <atomic>
#include <optional>

namespace platform {
namespace {

thread_local std::optional<std::string> t_name;

std::uint64_t fallback_id() {
  static std::atomic<std::uint64_t> next{1};
  thread_local const std::uint64_t id = next.fetch_add(1);
  return id;
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/thread_win32.inc"
#else
#include "platform/thread_posix.inc"
#endif

namespace platform {

void set_current_thread_name(std::string_view name) {
  t_name = std::string(name);
  set_system_thread_name(*t_name);
}

std::string current_thread_name() {
  if (t_name) return *t_name;
  return is_main_thread() ? "main" : "<unnamed>";
}

std::uint64_t current_thread_id() {
  const std::uint64_t id = system_thread_id();
  return id != 0 ? id : fallback_id();
}

}  // namespace platform
