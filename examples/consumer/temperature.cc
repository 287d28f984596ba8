/*
 * Converts between the two scales, and parses a reading by taking its last character as the unit
 * and the rest as the number.
 */
#include "temperature.h"

#include <charconv>

namespace temperature {

double to_fahrenheit(double celsius) { return celsius * 9 / 5 + 32; }

double to_celsius(double fahrenheit) { return (fahrenheit - 32) * 5 / 9; }

std::optional<double> parse_celsius(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const char unit = text.back();
  text.remove_suffix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "21.5 C" is refused here: parsing stops at the blank, before the end.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (unit == 'C') return value;
  if (unit == 'F') return to_celsius(value);
  return std::nullopt;
}

}  // namespace temperature
