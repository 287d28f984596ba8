#include "platform/error.h"

#include <cstdio>

namespace platform {
namespace {

// Message text inside the diagnostic form: quotes, backslashes and control
// characters escaped so that the form stays on one line.
std::string quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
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

}  // namespace

Error Error::os(int code) { return Error(code, error_kind_name(code), error_message(code)); }

Error Error::custom(std::string kind, std::string message) {
  return Error(std::nullopt, std::move(kind), std::move(message));
}

Error Error::of_kind(std::string kind) { return Error(std::nullopt, std::move(kind), ""); }

std::string Error::render() const {
  if (code_) {
    return "Os { code: " + std::to_string(*code_) + ", kind: " + kind_ +
           ", message: " + quote(message_) + " }";
  }
  if (!message_.empty()) return "Error { kind: " + kind_ + ", message: " + quote(message_) + " }";
  return "Kind(" + kind_ + ")";
}

std::string Error::plain() const {
  if (code_) return message_ + " (os error " + std::to_string(*code_) + ")";
  return message_.empty() ? kind_ : message_;
}

Error Error::with_context(const std::string& context) const {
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
