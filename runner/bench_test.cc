/*
 * Checks digit grouping on both sides of the thousands boundary, and that test mode calls the code
 * once and leaves the summary at zeros.
 */
#include "runner/bench.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(BenchTest, GroupsThousands) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(group_thousands(value), text);
}

TEST(BenchTest, TestModeRunsTheCodeOnceAndMeasuresNothing) {
  Bencher bencher(Bencher::Mode::kTest);
  int calls = 0;
  bencher.iter([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  // Ten spaces pad the single digit to the eleven-column number field.
  EXPECT_EQ(bencher.summary(), "          0 ns/iter (+/- 0)");
}

}  // namespace
}  // namespace runner
