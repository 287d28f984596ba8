#include "runner/report/escape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace runner {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(JsonEscape, EscapesByteByByte) {
  // The null byte is given with a length, since a string built from the bare literal would end
  // before it.
  const Case cases[] = {
      {"plain_name", "plain_name"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\src\\a.cc", "C:\\\\src\\\\a.cc"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {std::string("\0", 1), "\\u0000"},
      {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
      {"\x0b", "\\u000b"},
      {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},  // non-ASCII passes
      {"/ stays", "/ stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_escape(c.input), c.expected) << c.input;
}

TEST(XmlAttributeEscape, EscapesMarkupAndKeepsPlainNames) {
  // The bell literal is split because "\x07" directly followed by "e" would be read as one longer
  // hex escape. The length 4 keeps the null byte after "nul".
  const Case cases[] = {
      {"first_install_emits_primer", "first_install_emits_primer"},
      {"<&\"'>", "&lt;&amp;&quot;&apos;&gt;"},
      {"a&amp;b", "a&amp;amp;b"},
      {"tab\tlf\ncr\r", "tab&#x9;lf&#xA;cr&#xD;"},
      {"bell\x07"
       "esc\x1b",
       "bell\xEF\xBF\xBD"
       "esc\xEF\xBF\xBD"},
      {std::string("nul\0", 4), "nul\xEF\xBF\xBD"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_attribute_escape(c.input), c.expected) << c.input;
}

TEST(CdataOutput, FollowsTheSectionRules) {
  const Case cases[] = {
      {"hello", "<![CDATA[hello]]>"},
      {"x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
      {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
      // A final line feed leaves the empty section that the wrapping completes.
      {"a\n", "<![CDATA[a]]>&#xA;<![CDATA[]]>"},
      // Two line feeds in a row: no empty section between the references.
      {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
      {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"\r\n", "<![CDATA[\r]]>&#xA;<![CDATA[]]>"},
      {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
      {"<![CDATA[]]>", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"},
      {"ctl\x01\x1b[0m", "<![CDATA[ctl\xEF\xBF\xBD\xEF\xBF\xBD[0m]]>"},
      {"bad \xC3 byte", "<![CDATA[bad \xEF\xBF\xBD byte]]>"},
      // A section the output itself opens is its text, line feed after it or not.
      {"<![CDATA[\n", "<![CDATA[<![CDATA[]]>&#xA;<![CDATA[]]>"},
  };
  for (const auto& c : cases) EXPECT_EQ(cdata_output(c.input), c.expected) << c.input;
}

// The section rules as separate passes over the whole text, one copy each:
// what the one-pass encoder must match on every output that holds no
// "<![CDATA[" of its own.
std::string cdata_by_passes(std::string_view bytes) {
  const auto replace_all = [](std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t hit = text.find(from); hit != std::string_view::npos;
         hit = text.find(from, start)) {
      out.append(text.substr(start, hit - start));
      out.append(to);
      start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
  };
  std::string text = xml_safe_text(bytes);
  text = replace_all(text, "]]>", "]]]]><![CDATA[>");
  text = replace_all(text, "<?", "<]]><![CDATA[?");
  text = replace_all(text, "\n", "]]>&#xA;<![CDATA[");
  text = replace_all(text, "<![CDATA[]]>", "");
  return "<![CDATA[" + text + "]]>";
}

TEST(CdataOutput, OnePassMatchesThePassesOnRandomOutput) {
  // Bytes that make every rule fire and meet at piece boundaries: markup,
  // line feeds, controls, U+FFFE and ill-formed UTF-8.
  constexpr std::string_view kAlphabet = "]]><?\n\na\r\x01\xEF\xBF\xBE\xC3\xA9\xFF";
  std::mt19937 random(20261230);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 64, ' ');
    for (char& c : bytes) c = kAlphabet[random() % kAlphabet.size()];
    ASSERT_EQ(cdata_output(bytes), cdata_by_passes(bytes)) << testing::PrintToString(bytes);
  }
}

TEST(CdataOutput, LargeOutputComesInBoundedPieces) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += i % 7 == 0 ? "]]>\n\n" : "line <?x?>\n";
  std::string joined;
  std::size_t largest = 0;
  auto collect = [&](std::string_view piece) {
    largest = std::max(largest, piece.size());
    joined += piece;
  };
  char buffer[kCdataBufferMin];
  write_cdata_output(bytes, buffer, piece_out(collect));
  EXPECT_EQ(joined, cdata_by_passes(bytes));
  EXPECT_LE(largest, sizeof buffer);
}

// What an XML parser makes of a run of CDATA sections and "&#xA;" references;
// nullopt when the text is anything else.
std::optional<std::string> read_back(std::string_view xml) {
  // Each pass strips one reference (5 characters) or one whole section from the front, so the loop
  // ends.
  std::string out;
  while (!xml.empty()) {
    if (xml.starts_with("&#xA;")) {
      out += '\n';
      xml.remove_prefix(5);
    } else if (xml.starts_with("<![CDATA[")) {
      xml.remove_prefix(9);
      const auto end = xml.find("]]>");
      if (end == std::string_view::npos) return std::nullopt;
      out.append(xml.substr(0, end));
      // `end` counts from after the opening marker, and 3 is the length of "]]>".
      xml.remove_prefix(end + 3);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

TEST(CdataOutput, ReadsBackAsTheOriginalText) {
  const std::string texts[] = {
      "",
      "]]>",
      "]]]>>",
      "]]>]]>",
      "<?<?",
      "<<??",
      "]]><?",
      "a\n]]>\n<?b\n",
      "\n\n\n",
      "<![CDATA[x]]>",
      "<![CDATA[\n",
      "x<![CDATA[\n\ny",
      "line one\nline \"two\" & <three>\n",
  };
  for (const auto& text : texts) {
    const std::string xml = cdata_output(text);
    EXPECT_EQ(xml.find('\n'), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<?"), std::string::npos) << xml;
    EXPECT_EQ(read_back(xml), text) << xml;
  }
}

}  // namespace
}  // namespace runner
