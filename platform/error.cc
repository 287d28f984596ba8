/*
 * Builds Error values and turns them into text. An error takes one of three shapes, told apart by
 * whether it has a code and whether its message is empty, and both render() and plain() choose
 * their form from that. Kind and message of a system error come from the per-platform functions
 * included at the end.
 */
#include "platform/error.h"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <ostream>

namespace platform {
namespace {

// Message text inside the diagnostic form: quotes, backslashes and control
// characters escaped so that the form stays on one line.
std::string quote(const std::string& text) {
  std::string out = "\"";
  // Unsigned, because bytes from 0x80 up, as in UTF-8 text, could be negative as plain char and
  // would then pass the c < 0x20 test below and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Indexed by ErrorKind, in its order.
constexpr std::string_view kKindNames[] = {
    "NotFound",
    "PermissionDenied",
    "AlreadyExists",
    "BrokenPipe",
    "WouldBlock",
    "Interrupted",
    "InvalidInput",
    "NotADirectory",
    "IsADirectory",
    "DirectoryNotEmpty",
    "ReadOnlyFilesystem",
    "StorageFull",
    "OutOfMemory",
    "TimedOut",
    "ConnectionReset",
    "CrossesDevices",
    "ExecutableFileBusy",
    "FilesystemLoop",
    "InvalidFilename",
    "Unsupported",
    "Closed",
    "Other",
    "Uncategorized",
};
// Catches a kind added without a name, which would make kind_name read past the table; it compares
// counts only, so the order must be kept by hand.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(ErrorKind::Uncategorized) + 1);

}  // namespace

std::string_view kind_name(ErrorKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::ostream& operator<<(std::ostream& out, ErrorKind kind) { return out << kind_name(kind); }

Error Error::os(int code) { return Error(code, error_kind_of(code), error_message(code)); }

Error Error::custom(ErrorKind kind, std::string message) {
  return Error(std::nullopt, kind, std::move(message));
}

Error Error::of_kind(ErrorKind kind) { return Error(std::nullopt, kind, ""); }

std::string Error::render() const {
  const std::string kind(kind_name(kind_));
  // The code is tested first, so a system error shows its number even if its message is empty.
  if (code_) {
    return "Os { code: " + std::to_string(*code_) + ", kind: " + kind +
           ", message: " + quote(message_) + " }";
  }
  if (!message_.empty()) return "Error { kind: " + kind + ", message: " + quote(message_) + " }";
  return "Kind(" + kind + ")";
}

std::string Error::plain() const {
  if (code_) return message_ + " (os error " + std::to_string(*code_) + ")";
  return message_.empty() ? std::string(kind_name(kind_)) : message_;
}

Error Error::with_context(const std::string& context) const {
  // Works on a copy, so contexts stack with the latest in front: adding "a" and then "b" to "x"
  // gives "b: a: x".
  Error e = *this;
  e.message_ = context + ": " + message_;
  return e;
}

}  // namespace platform

#if defined(_WIN32)
#include "platform/error_win32.inc"
#else
#include "platform/error_posix.inc"
#endif
