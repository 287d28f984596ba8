#include "tests/primer_first_run/envelope.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/utf8.h"

namespace primer {
namespace {

using nlohmann::json;

// Unicode White_Space.
bool is_white_space(long cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

bool is_blank(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (!is_white_space(platform::next_code_point(line, pos))) return false;
  }
  return true;
}

// Whether brackets outside strings ever nest deeper than the limit. A cheap
// scan ahead of the parser, so that a line of 100,000 brackets is dropped
// before any value tree (and any recursive destruction of one) exists.
bool nests_too_deep(std::string_view line) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Whether the parser would be lenient with the line: it takes a NUL byte for
// the end of its input and skips a leading byte-order mark, and RFC 8259
// allows neither, raw, around or inside a value.
bool parser_lenient_with(std::string_view line) {
  return line.find('\0') != std::string_view::npos || line.starts_with("\xEF\xBB\xBF");
}

// RFC 6901: each "/"-separated token, with ~1 read as "/" and ~0 as "~",
// steps into an object member or, for a decimal index, an array element.
const json* resolve(const json& root, std::string_view pointer) {
  const json* at = &root;
  while (!pointer.empty()) {
    if (pointer.front() != '/') return nullptr;
    pointer.remove_prefix(1);
    const auto end = pointer.find('/');
    std::string token;
    for (std::size_t i = 0; i < std::min(end, pointer.size()); ++i) {
      if (pointer[i] == '~' && i + 1 < pointer.size() &&
          (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
        token += pointer[i + 1] == '0' ? '~' : '/';
        ++i;
      } else {
        token += pointer[i];
      }
    }
    pointer.remove_prefix(std::min(end, pointer.size()));
    if (at->is_object()) {
      const auto it = at->find(token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      const bool decimal = !token.empty() &&
                           token.find_first_not_of("0123456789") == std::string::npos &&
                           (token == "0" || token[0] != '0') && token.size() < 19;
      if (!decimal) return nullptr;
      const auto index = std::stoull(token);
      if (index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      return nullptr;
    }
  }
  return at;
}

}  // namespace

std::optional<std::string> extract_additional_context(std::string_view text) {
  while (!text.empty()) {
    const auto feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);

    if (is_blank(line) || parser_lenient_with(line) || nests_too_deep(line)) continue;
    const json value = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) continue;
    const json* event = resolve(value, "/hookSpecificOutput/hookEventName");
    if (event == nullptr || !event->is_string() ||
        event->get_ref<const std::string&>() != "PreToolUse") {
      continue;
    }
    const json* context = resolve(value, "/hookSpecificOutput/additionalContext");
    if (context == nullptr || !context->is_string()) return std::nullopt;
    return context->get<std::string>();
  }
  return std::nullopt;
}

OutputText::OutputText(std::string_view bytes) : bytes_(bytes) {
  if (!platform::is_valid_utf8(bytes)) decoded_ = platform::decode_utf8_lossy(bytes);
}

OutputText::OutputText(platform::Bytes& bytes) : OutputText(bytes.view()) { handed_ = &bytes; }

OutputText output_text(std::string_view bytes) { return OutputText(bytes); }

OutputText output_text(platform::Bytes& bytes) { return OutputText(bytes); }

std::ostream& operator<<(std::ostream& out, const OutputText& text) { return out << text.view(); }

}  // namespace primer
