/*
 * Checks variable names and narrows the three outcomes of get_env_text to a value or none.
 */
#include "platform/env.h"

#include <utility>

#include "platform/utf8.h"

namespace platform {
namespace {

bool valid_name(std::string_view name) {
  // In a "name=value" entry, "A=B" set to "x" would read as A holding "B=x".
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> get_env(std::string_view name) {
  EnvText text = get_env_text(name);
  // kNotText also gives none, so text patched with U+FFFD never passes for the real value.
  if (text.kind != EnvText::Kind::kText) return std::nullopt;
  return std::move(text.value);
}

}  // namespace platform

#if defined(_WIN32)
#include "platform/env_win32.inc"
#else
#include "platform/env_posix.inc"
#endif
