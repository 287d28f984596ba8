// Escaping shared by the machine-readable report writers.
//
// The JSON writer escapes strings byte by byte; the JUnit writer escapes
// attribute values and wraps captured output as CDATA that keeps a whole
// output on one line. Whatever a test printed or a table named its tests, the
// result must stay a well-formed JSON string or XML document, so the XML
// helpers also replace the characters XML 1.0 cannot carry at all.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace runner {

// The contents of a JSON string literal for `text` (no surrounding quotes):
// `"` -> \", `\` -> \\, 08 -> \b, 09 -> \t, 0A -> \n, 0C -> \f, 0D -> \r,
// every other byte 00-1F and 7F -> \u00xx (lower-case hex); all other bytes,
// those of non-ASCII characters included, pass unchanged. The caller decodes
// bytes that may be ill-formed UTF-8 first.
std::string json_escape(std::string_view text);
// The same, appended to `out`.
void append_json_escaped(std::string& out, std::string_view text);
// The size of json_escape(text), counted without making it.
std::size_t json_escaped_size(std::string_view text);

// `text` decoded lossily as UTF-8, with every character XML 1.0 forbids
// (control characters other than tab, line feed and carriage return, and
// U+FFFE/U+FFFF) replaced by U+FFFD.
std::string xml_safe_text(std::string_view bytes);

// An XML attribute value (no surrounding quotes) for `bytes`: xml_safe_text,
// then & < > " ' as entity references, and tab, line feed and carriage return
// as character references so that a parser's attribute normalisation keeps
// them. Text of lower-case letters and underscores comes out unchanged.
std::string xml_attribute_escape(std::string_view bytes);

// Captured output as one or more CDATA sections on a single line: the output
// is made XML-safe (xml_safe_text), then "]]>" becomes "]]]]><![CDATA[>",
// "<?" becomes "<]]><![CDATA[?", every line feed "]]>&#xA;<![CDATA[", the
// empty section that line feeds in a row would leave between them is left
// out, and the whole is wrapped in "<![CDATA[" ... "]]>". Output that ends
// with a line feed ends with an empty section. A "<![CDATA[" that the output
// itself holds is kept, line feed after it or not, so the document reads
// back as the output.
std::string cdata_output(std::string_view bytes);

// Where write_cdata_output hands its pieces: a function and the context it
// is called with. piece_out(callable) makes one.
struct PieceOut {
  void (*write)(void* context, std::string_view piece);
  void* context;
};
template <typename Out>
PieceOut piece_out(Out& out) {
  return {[](void* context, std::string_view piece) { (*static_cast<Out*>(context))(piece); },
          const_cast<void*>(static_cast<const void*>(&out))};
}

// cdata_output handed to `out` in consecutive pieces made in `buffer` (at
// least kCdataBufferMin bytes): no copy of the whole is made, however large
// the output. Allocates nothing and takes no lock, so the crash handler
// writes with it too.
inline constexpr std::size_t kCdataBufferMin = 32;
void write_cdata_output(std::string_view bytes, std::span<char> buffer, PieceOut out);

}  // namespace runner
