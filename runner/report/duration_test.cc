/*
 * Checks the decimal text of durations in two stages: format_seconds on raw doubles, then
 * format_duration on nanosecond counts. Tables pin exact texts, and a separate test parses the
 * output back to show that no precision is lost.
 */
#include "runner/report/duration.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace runner {
namespace {

using std::chrono::nanoseconds;

struct SecondsCase {
  double value;
  std::string text;
};

const SecondsCase kSecondsCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {1.5, "1.5"},
    {0.0023, "0.0023"},
    {1e-9, "0.000000001"},
    {0.0523418, "0.0523418"},
    {123456.789, "123456.789"},
    {100.0, "100"},
    {1e15, "1000000000000000"},
    {1e21, "1000000000000000000000"},  // to_chars alone would give "1e+21"
    {1.25e22, "12500000000000000000000"},
    {1e-5, "0.00001"},  // to_chars alone would give "1e-05"
    {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
    {5e-324, "0." + std::string(323, '0') + "5"},
    {0.1, "0.1"},
    {9007199254740993.0, "9007199254740992"},  // not representable: nearest double
    {-2.5, "-2.5"},
};

TEST(FormatSeconds, PrintsShortestPositionalText) {
  for (const auto& c : kSecondsCases) {
    EXPECT_EQ(format_seconds(c.value), c.text) << "value " << c.value;
  }
}

TEST(FormatSeconds, ReadsBackAsTheSameDouble) {
  // Values whose shortest text is long or whose magnitude is small, where a fixed number of
  // decimals would lose digits.
  const double values[] = {0.1 + 0.2,
                           1.0 / 3.0,
                           2.0 / 3.0 * 1e-7,
                           123.456e10,
                           4.35,
                           std::nextafter(1.0, 2.0),
                           std::numeric_limits<double>::min()};
  for (double v : values) {
    const std::string text = format_seconds(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    double back = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(ec, std::errc()) << text;
    // from_chars stops quietly at the first character it cannot use, so success alone would not
    // prove that the whole text was read.
    EXPECT_EQ(ptr, text.data() + text.size()) << text;
    // Exact comparison is intended: the shortest round-trip text must give back the same double.
    EXPECT_EQ(back, v) << text;
  }
}

TEST(FormatSeconds, NonFiniteValuesPrintAsZero) {
  EXPECT_EQ(format_seconds(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(format_seconds(std::numeric_limits<double>::quiet_NaN()), "0");
}

struct DurationCase {
  long long nanos;
  const char* text;
};

// The last row splits into 86400 whole seconds and 123456789 ns, which gives 86400.123456789.
constexpr DurationCase kDurationCases[] = {
    {0, "0"},
    {1, "0.000000001"},
    {1'500'000'000, "1.5"},
    {2'300'000, "0.0023"},
    {42'000'000, "0.042"},
    {52'341'800, "0.0523418"},
    {123'456'789'000'000, "123456.789"},
    {3'600'000'000'000, "3600"},
    {86'400'123'456'789, "86400.123456789"},
};

TEST(FormatDuration, SplitsWholeSecondsFromNanoseconds) {
  for (const auto& c : kDurationCases) {
    EXPECT_EQ(format_duration(nanoseconds(c.nanos)), c.text) << c.nanos << " ns";
  }
}

}  // namespace
}  // namespace runner
