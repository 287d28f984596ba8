#include "runner/report/escape.h"

#include "platform/utf8.h"

namespace runner {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Replaces every occurrence of `from` in `text` by `to`, left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, start)) {
    out.append(text.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(text.substr(start));
  return out;
}

bool xml_forbidden_control(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

std::string json_escape(std::string_view text) {
  std::string out;
  append_json_escaped(out, text);
  return out;
}

std::size_t json_escaped_size(std::string_view text) {
  std::size_t size = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
      case '\\':
      case 0x08:
      case '\t':
      case '\n':
      case 0x0C:
      case '\r':
        size += 2;  // \x
        break;
      default:
        size += c < 0x20 || c == 0x7F ? 6 : 1;  // \u00xx
    }
  }
  return size;
}

void append_json_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + json_escaped_size(text));
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
}

std::string xml_safe_text(std::string_view bytes) {
  const std::string text = platform::decode_utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (xml_forbidden_control(c)) {
      out += kReplacement;
    } else if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
               (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      // U+FFFE and U+FFFF are not XML characters either.
      out += kReplacement;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string xml_attribute_escape(std::string_view bytes) {
  std::string out;
  for (char ch : xml_safe_text(bytes)) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string cdata_output(std::string_view bytes) {
  std::string text = xml_safe_text(bytes);
  text = replace_all(text, "]]>", "]]]]><![CDATA[>");
  text = replace_all(text, "<?", "<]]><![CDATA[?");
  text = replace_all(text, "\n", "]]>&#xA;<![CDATA[");
  text = replace_all(text, "<![CDATA[]]>", "");
  return "<![CDATA[" + text + "]]>";
}

}  // namespace runner
