/*
 * Compares the whole line for an error made from a system code, one with a custom message and one
 * that is only a kind.
 */
#include "runner/report/io_error.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(IoErrorLine, ShowsEachDiagnosticShape) {
  const platform::Error os = platform::Error::os(2);
  // Kind and message come from the error itself, as the system's wording differs between
  // platforms.
  EXPECT_EQ(io_error_line(os), "error: io error when listing tests: Os { code: 2, kind: " +
                                   std::string(platform::kind_name(os.kind())) + ", message: \"" +
                                   os.message() + "\" }\n");

  // The quotes, backslash and line feed must come out escaped, which keeps the message on one
  // line.
  EXPECT_EQ(
      io_error_line(platform::Error::custom(platform::ErrorKind::AlreadyExists, "say \"hi\"\\\n")),
      "error: io error when listing tests: Error { kind: AlreadyExists, message: "
      "\"say \\\"hi\\\"\\\\\\n\" }\n");

  EXPECT_EQ(io_error_line(platform::Error::of_kind(platform::ErrorKind::BrokenPipe)),
            "error: io error when listing tests: Kind(BrokenPipe)\n");
}

}  // namespace
}  // namespace runner
