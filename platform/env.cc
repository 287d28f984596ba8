/*
 * Holds the portable name check and includes the platform's implementation after it.
 */
#include "platform/env.h"

#include "platform/utf8.h"

namespace platform {
namespace {

// In a "NAME=value" entry an "=" inside the name would end it early.
bool valid_name(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/env_win32.inc"
#else
#include "platform/env_posix.inc"
#endif
