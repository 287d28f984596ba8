#include "platform/terminal.h"

namespace platform {

bool is_msys_pty_pipe_name(std::wstring_view name) {
  std::wstring_view rest;
  for (std::wstring_view prefix :
       {std::wstring_view(L"\\msys-"), std::wstring_view(L"\\cygwin-")}) {
    if (name.substr(0, prefix.size()) == prefix) rest = name.substr(prefix.size());
  }
  if (rest.empty()) return false;
  // The key between the prefix and "-pty" is not empty.
  const auto pty = rest.find(L"-pty");
  return pty != std::wstring_view::npos && pty > 0;
}

}  // namespace platform

#if defined(_WIN32)
#include "platform/terminal_win32.inc"
#else
#include "platform/terminal_posix.inc"
#endif
