#include "tests/primer_first_run/hook_limits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runner/testing/fake_env.h"

namespace primer {
namespace {

using std::chrono::milliseconds;

// Values a person writes, read to the millisecond: a finer fraction rounds
// up, so that a limit above 0 never becomes none at all.
TEST(ParseTimeLimit, ReadsDecimalSeconds) {
  struct Case {
    std::string_view text;
    milliseconds limit;
  };
  constexpr Case kCases[] = {
      {"60", milliseconds(60'000)},    {"2.5", milliseconds(2'500)},
      {"007", milliseconds(7'000)},    {"0.001", milliseconds(1)},
      {"0.0001", milliseconds(1)},     {"1.0000", milliseconds(1'000)},
      {"1.2345", milliseconds(1'235)}, {"1000000", milliseconds(1'000'000'000)},
  };
  for (const Case& c : kCases) {
    const auto parsed = parse_time_limit(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message();
    EXPECT_EQ(parsed.value(), c.limit) << c.text;
  }
}

TEST(ParseTimeLimit, RefusesWhatIsNotAPositiveNumberOfSeconds) {
  constexpr std::string_view kBad[] = {"",     "0",   "0.000", "-1",   "+5",        "1e3",
                                       " 5",   "5 ",  "2.",    ".5",   "1,5",       "1.2.3",
                                       "soon", "inf", "nan",   "0x10", "1000000.1", "10000000"};
  for (const std::string_view text : kBad) {
    const auto parsed = parse_time_limit(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(
        parsed.error().message(),
        "PRIMER_HOOK_TIMEOUT is `" + std::string(text) +
            "`, should be a number of seconds above 0 and at most 1000000, such as 60 or 2.5.");
  }
}

// Unset is the default; a value that is not text is refused as the runner
// refuses its own settings, never taken as unset.
TEST(ReadTimeLimit, UnsetIsTheDefaultAndNotTextIsRefused) {
  const auto limit = [](std::map<std::string, std::string> vars) {
    return read_time_limit(runner::testing::fake_env(std::move(vars)));
  };
  EXPECT_EQ(limit({}).value(), kDefaultTimeLimit);
  EXPECT_EQ(limit({{"PRIMER_HOOK_TIMEOUT", "2.5"}}).value(), milliseconds(2'500));
  EXPECT_FALSE(limit({{"PRIMER_HOOK_TIMEOUT", "0"}}).ok());
  const auto not_text = limit({{"PRIMER_HOOK_TIMEOUT", "5\xFF"}});
  ASSERT_FALSE(not_text.ok());
  EXPECT_EQ(not_text.error().message(),
            "PRIMER_HOOK_TIMEOUT is `5\xEF\xBF\xBD`, should be valid Unicode text.");
}

// The notice names the limit as it was given.
TEST(SecondsText, WritesTheLimitAsItWasGiven) {
  constexpr std::string_view kTexts[] = {"60", "2.5", "0.001", "1.25", "1000000"};
  for (const std::string_view text : kTexts) {
    EXPECT_EQ(seconds_text(parse_time_limit(text).value()), text);
  }
}

}  // namespace
}  // namespace primer
