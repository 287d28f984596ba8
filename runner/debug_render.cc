// Debug renderings of values inside failure messages: texts in double quotes
// with escapes, optional texts as None / Some(...), exit statuses.
#include "runner/debug_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/backtrace.h"
#include "platform/process.h"
#include "platform/utf8.h"

namespace runner {
namespace {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "runner/escape_table.inc"

// Controls, format characters, separators but the space, unassigned code
// points and Grapheme_Extend characters (which would otherwise combine with
// the quote or the character before them) are shown as \u{...}.
bool needs_unicode_escape(std::uint32_t cp) {
  const auto* end = std::end(kEscapedRanges);
  const auto* it =
      std::upper_bound(std::begin(kEscapedRanges), end, cp,
                       [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
  if (it == std::begin(kEscapedRanges)) return false;
  --it;
  return cp <= it->last;
}

}  // namespace

std::string debug(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const long cp = platform::next_code_point(text, pos);
    switch (cp) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case 0:
        out += "\\0";
        continue;
      default:
        break;
    }
    if (cp < 0) {
      // Bytes that are not UTF-8 show as the text would after lossy decoding.
      out += "\xEF\xBF\xBD";
    } else if (needs_unicode_escape(static_cast<std::uint32_t>(cp))) {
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

// A child ended by a signal has no exit code; it shows the signal's number
// and name in the place of the code: ExitStatus(ExitStatus(signal: 9 (SIGKILL))).
std::string debug(const platform::ExitStatus& status) {
  if (status.code) return "ExitStatus(ExitStatus(" + std::to_string(*status.code) + "))";
  std::string what = "signal: " + std::to_string(status.signal);
  if (const std::string name = platform::signal_name(status.signal); !name.empty()) {
    what += " (" + name + ")";
  }
  return "ExitStatus(ExitStatus(" + what + "))";
}

std::string unprintable(const std::type_info& type) {
  return "<unprintable `" + platform::demangle(type.name()) + "`>";
}

}  // namespace runner
