// The example's tests: each RUNNER_TEST registers itself, and ctest sees each
// one by name through runner_discover_tests().
#include "temperature.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "runner/runner.h"

namespace {

// Floating-point conversions may round, so results are compared within an absolute tolerance.
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

// One decimal, the way a thermometer shows it.
std::string shown(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", degrees);
  return text;
}

}  // namespace

RUNNER_TEST(scales_meet_at_minus_forty) {
  RUNNER_ASSERT(near(temperature::to_fahrenheit(-40), -40));
  RUNNER_ASSERT(near(temperature::to_celsius(-40), -40));
}

RUNNER_TEST(water_boils_at_212_fahrenheit) {
  RUNNER_ASSERT_EQ(shown(temperature::to_fahrenheit(100)), "212.0");
}

RUNNER_TEST(reads_either_unit) {
  struct Case {
    const char* text;
    double celsius;
  };
  // The first reading passes through unconverted; the others take the Fahrenheit path: (-40 - 32)
  // * 5 / 9 = -40 and (212 - 32) * 5 / 9 = 100.
  for (const Case& c : {Case{"21.5C", 21.5}, Case{"-40F", -40}, Case{"212F", 100}}) {
    const double read = runner::require(temperature::parse_celsius(c.text));
    RUNNER_ASSERT_MSG(near(read, c.celsius),
                      std::string(c.text) + " read as " + std::to_string(read));
  }
}

RUNNER_TEST(rejects_what_is_not_a_reading) {
  // The texts fail at different steps: "" and "C" are too short, "21" parses as 2 with the unit
  // '1', "21K" has an unknown unit, "21.5 C" stops at the blank and "abcF" has no number.
  for (const char* text : {"", "C", "21", "21K", "21.5 C", "abcF"}) {
    RUNNER_ASSERT_MSG(!temperature::parse_celsius(text), runner::debug(text) + " was read");
  }
}

int main(int argc, char** argv) {
  return runner::test_main(argc, argv, runner::registered_tests());
}
