// Debug renderings of values inside failure messages.
#include <cstdio>

#include "platform/utf8.h"
#include "runner/failure.h"

namespace runner {
namespace {

// Characters shown as \u{...}: controls and the like. Every other character
// stands as it is.
bool needs_unicode_escape(long cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::string debug(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const long cp = platform::next_code_point(text, pos);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (cp < 0) {
      out += "\\u{fffd}";
    } else if (needs_unicode_escape(cp)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "\\u{%lx}", static_cast<unsigned long>(cp));
      out += buf;
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out + "\"";
}

std::string debug(const std::optional<std::string>& text) {
  if (!text) return "None";
  return "Some(" + debug(*text) + ")";
}

}  // namespace runner
