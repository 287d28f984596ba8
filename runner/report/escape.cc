#include "runner/report/escape.h"

#include <cstring>

#include "platform/utf8.h"

namespace runner {
namespace {

// Three bytes long, so output can outgrow the space reserved from the input's size.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The character at bytes[pos] as XML text, `pos` advanced past it: its own
// bytes, or U+FFFD for an ill-formed sequence (one per maximal ill-formed
// subpart) and for a character XML 1.0 cannot carry (a control other than
// tab, line feed and carriage return; U+FFFE, U+FFFF).
std::string_view next_xml_char(std::string_view bytes, std::size_t& pos) {
  const std::size_t start = pos;
  const long c = platform::next_code_point(bytes, pos);
  const bool forbidden =
      c < 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
  return forbidden ? kReplacement : bytes.substr(start, pos - start);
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
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) out += next_xml_char(bytes, pos);
  return out;
}

std::string xml_attribute_escape(std::string_view bytes) {
  std::string out;
  // Each character is escaped once, so the & of an inserted reference is not escaped again.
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

namespace {

// The CDATA rules applied in one pass over the output, for output too large
// to copy: what comes out is handed on in pieces of the caller's buffer.
class CdataEncoder {
 public:
  CdataEncoder(std::span<char> buffer, PieceOut out) : buffer_(buffer), out_(out) {}

  void encode(std::string_view bytes) {
    emit(kOpen);
    for (std::size_t pos = 0; pos < bytes.size();) {
      // The markup the rules look at is ASCII; anything else is XML text.
      switch (bytes[pos]) {
        case '\n':
          ++pos;
          line_feed();
          break;
        case ']': {
          ++pos;
          const int before = brackets_;
          other("]");
          brackets_ = before < 2 ? before + 1 : 2;
          break;
        }
        case '>':
          ++pos;
          other(brackets_ == 2 ? "]]><![CDATA[>" : ">");
          break;
        case '?':
          ++pos;
          other(after_lt_ ? "]]><![CDATA[?" : "?");
          break;
        case '<':
          ++pos;
          other("<");
          after_lt_ = true;
          break;
        default: {
          // Printable ASCII is XML text as it is: most of an output, taken
          // without the decoding call.
          const auto c = static_cast<unsigned char>(bytes[pos]);
          if (c >= 0x20 && c < 0x80) {
            other(std::string_view(&bytes[pos++], 1));
          } else {
            other(next_xml_char(bytes, pos));
          }
        }
      }
    }
    open_pending_section();
    emit("]]>");
    flush();
  }

 private:
  static constexpr std::string_view kOpen = "<![CDATA[";

  // A line feed closes the section and stands as a reference. The next
  // section is opened only once something other than a line feed follows,
  // so line feeds in a row leave no empty section between them.
  void line_feed() {
    emit(section_pending_ ? "&#xA;" : "]]>&#xA;");
    section_pending_ = true;
    brackets_ = 0;
    after_lt_ = false;
  }

  // Any text but a line feed. It ends a run of ']' and stands between a '<'
  // and what follows; for ']' and '<' themselves the caller sets the state
  // again after.
  void other(std::string_view text) {
    open_pending_section();
    emit(text);
    brackets_ = 0;
    after_lt_ = false;
  }

  void open_pending_section() {
    if (!section_pending_) return;
    section_pending_ = false;
    emit(kOpen);
  }

  // Every text emitted is shorter than kCdataBufferMin.
  void emit(std::string_view text) {
    if (used_ + text.size() > buffer_.size()) flush();
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

  void flush() {
    if (used_ != 0) out_.write(out_.context, std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

  std::span<char> buffer_;
  PieceOut out_;
  std::size_t used_ = 0;
  int brackets_ = 0;              // how many ']' came just before, at most 2
  bool after_lt_ = false;         // whether a '<' came just before
  bool section_pending_ = false;  // a line feed closed the section last
};

}  // namespace

void write_cdata_output(std::string_view bytes, std::span<char> buffer, PieceOut out) {
  CdataEncoder(buffer, out).encode(bytes);
}

std::string cdata_output(std::string_view bytes) {
  std::string xml;
  char buffer[4096];
  auto append = [&](std::string_view piece) { xml += piece; };
  write_cdata_output(bytes, buffer, piece_out(append));
  return xml;
}

}  // namespace runner
