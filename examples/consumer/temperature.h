// The example's library: reads a temperature written as a number and a unit
// ("21.5C", "-40F") and converts between the two scales.
#pragma once

#include <optional>
#include <string_view>

namespace temperature {

// Degrees Fahrenheit for `celsius`.
double to_fahrenheit(double celsius);

// Degrees Celsius for `fahrenheit`.
double to_celsius(double fahrenheit);

// Degrees Celsius for a reading such as "21.5C" or "-40F"; none when the text
// is not a number followed by C or F.
std::optional<double> parse_celsius(std::string_view text);

}  // namespace temperature
