/*
 * Pins the distance function and the exact wording of failure messages by calling the helpers
 * directly, without the macros that normally feed them. The expected strings are compared whole,
 * so a changed space or line end in a message fails here.
 */
#include "runner/expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace runner {
namespace {

TEST(Expect, UlpsApartCountsRepresentableSteps) {
  EXPECT_EQ(check_impl::ulps_apart(1.0, 1.0), 0u);
  EXPECT_EQ(check_impl::ulps_apart(1.0, std::nextafter(1.0, 2.0)), 1u);
  // The two zeros differ in their sign bit but must share one point on the scale.
  EXPECT_EQ(check_impl::ulps_apart(0.0, -0.0), 0u);
  // Across zero: the smallest positive and negative numbers are two apart.
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(check_impl::ulps_apart(tiny, -tiny), 2u);
  // The sum rounds to the double just above 0.3, so == would fail where a limit of one step
  // passes.
  EXPECT_EQ(check_impl::ulps_apart(0.1 + 0.2, 0.3), 1u);
  EXPECT_FALSE(check_impl::ulps_apart(std::nan(""), 1.0).has_value());
}

TEST(Expect, MessagesShowExpressionValuesAndDiff) {
  const std::string message = "why";
  EXPECT_EQ(check_impl::expect_message("a == b", "1", "2", &message, std::nullopt, std::nullopt),
            "check `a == b` failed: why\n  left: 1\n right: 2");
  // The renderings hold an escaped \n, the last two arguments a real one; only the real one brings
  // up the diff.
  EXPECT_EQ(check_impl::expect_message("a == b", "\"x\\ny\"", "\"x\\nz\"", nullptr,
                                       std::string_view("x\ny"), std::string_view("x\nz")),
            "check `a == b` failed\n  left: \"x\\ny\"\n right: \"x\\nz\"\n"
            "  diff (- left, + right):\n  x\n- y\n+ z");
  // These values are exact in binary, so the printed distance is a clean 0.5.
  EXPECT_EQ(check_impl::near_message("a == b within t", 1.0, 1.5, 0.25),
            "check `a == b within t` failed\n  left: 1\n right: 1.5\n  apart: 0.5, more than 0.25");
  // Neither value is a NaN here: the missing distance alone selects the wording.
  EXPECT_EQ(check_impl::ulps_message("a == b within 4 ulps", 1.0, 2.0, 4, std::nullopt),
            "check `a == b within 4 ulps` failed\n  left: 1\n right: 2\n"
            "  apart: not comparable (NaN), more than 4");
}

TEST(Expect, FailedChecksMessageListsEveryCheck) {
  // No failures give no message, which execute_test takes as leaving the test's end unchanged.
  EXPECT_EQ(failed_checks_message({}), std::nullopt);
  EXPECT_EQ(failed_checks_message({"a.cc:1:2: check `x` failed"}),
            "1 check failed:\n  a.cc:1:2: check `x` failed");
  // Entries keep their order, and the head turns plural from two on.
  EXPECT_EQ(failed_checks_message({"a.cc:1:2: one", "a.cc:3:4: two"}),
            "2 checks failed:\n  a.cc:1:2: one\n  a.cc:3:4: two");
}

}  // namespace
}  // namespace runner
