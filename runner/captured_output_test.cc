#include "runner/captured_output.h"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

// Well-formed output is shown as itself, shared; ill-formed output as its
// decoding, made once and shared by every later call, so that rendering a
// report again and again never judges or decodes the bytes again.
TEST(CapturedOutputTest, AsTextSharesTheJudgedText) {
  const CapturedOutput valid(std::string("caf\xC3\xA9 ok\n"));
  EXPECT_EQ(valid.as_text().view().data(), valid.view().data());

  const CapturedOutput invalid(
      std::string("a\xFF"
                  "b\xC3"));
  const CapturedOutput shown = invalid.as_text();
  EXPECT_EQ(shown.view(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(invalid.as_text().view().data(), shown.view().data());
  EXPECT_EQ(shown.as_text().view().data(), shown.view().data());
  EXPECT_EQ(invalid.view(),
            "a\xFF"
            "b\xC3");  // the bytes themselves stay

  EXPECT_TRUE(CapturedOutput().as_text().empty());
}

}  // namespace
}  // namespace runner
