#include "platform/arguments.h"

#include <gtest/gtest.h>

#include "platform/env.h"
#include "platform/process.h"

namespace platform {
namespace {

// Arguments cross into a child and come back as the child's platform layer
// reads them: non-ASCII text (which Windows would pass to main through the
// ANSI code page), and the spaces, quotes and backslashes that a Windows
// command line has to quote.
TEST(CommandLineArguments, ComeBackAsTheyWereGiven) {
  const std::vector<std::string> args = {
      "caf\xC3\xA9",
      "\xE2\x9C\x93 \xF0\x9F\x98\x80",
      "--filter=\xC3\xA9t\xC3\xA9",
      "two words",
      "",
      "say \"hi\"",
      "C:\\dir with space\\",
      "a\\\\\"b",
      "trailing\\",
      "\t",
  };
  std::vector<std::string> argv = {ECHO_ARGS_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto result = run_piped(argv, env_snapshot(), "");
  ASSERT_TRUE(result.ok()) << result.error().plain();
  ASSERT_TRUE(result->status.success()) << result->err;
  std::string expected;
  for (const std::string& arg : args) expected += arg + '\0';
  EXPECT_EQ(result->out, expected);
}

}  // namespace
}  // namespace platform
