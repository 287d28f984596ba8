#include "runner/report/growing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/report/escape.h"

namespace runner {
namespace {

std::string read(const GrowingText& text, GrowingText::Length length) {
  std::string out;
  char buffer[kCdataBufferMin];
  text.for_each_piece(length, buffer, [&](std::string_view piece) { out += piece; });
  return out;
}

// Text and outputs across the 64 KiB text blocks and the blocks of outputs,
// each read back at every length it had: what the crash handler reads while
// the document still grows.
TEST(GrowingText, ReadsBackAsItWasAtEachLength) {
  GrowingText text;
  std::string expected;
  std::vector<std::pair<GrowingText::Length, std::string>> seen;
  for (int i = 0; i < 900; ++i) {
    const std::string bytes(static_cast<std::size_t>(i * 97 % 1000),
                            static_cast<char>('a' + i % 26));
    text.append(bytes);
    expected += bytes;
    if (i % 3 != 0) {
      const CapturedOutput output("out " + std::to_string(i) + "]]>\n");
      text.append_cdata(output);
      expected += cdata_output(output.view());
    }
    seen.emplace_back(text.length(), expected);
  }
  ASSERT_GT(text.length().bytes, std::size_t{4} * 64 * 1024);
  ASSERT_GT(text.length().outputs, std::size_t{2} * 256);
  for (const auto& [length, then] : seen) ASSERT_EQ(read(text, length), then);
}

TEST(GrowingText, AnOutputStandsWhereItWasAppended) {
  GrowingText text;
  EXPECT_TRUE(text.empty());
  text.append_cdata(CapturedOutput("first"));
  text.append("<a/>");
  text.append_cdata(CapturedOutput("x\n"));
  text.append_cdata(CapturedOutput(""));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(read(text, text.length()),
            "<![CDATA[first]]><a/><![CDATA[x]]>&#xA;<![CDATA[]]><![CDATA[]]>");
}

}  // namespace
}  // namespace runner
