#include "runner/report/duration.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace runner {

double duration_seconds(std::chrono::nanoseconds duration) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanos = duration - whole;
  return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::string format_seconds(double seconds) {
  if (!std::isfinite(seconds) || seconds == 0) return "0";
  // The scientific form of the shortest round-trip digits ("d.ddde+XX") gives
  // the significant digits and the decimal exponent without guessing which
  // form the general conversion would have picked.
  std::array<char, 64> buf{};
  const auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), seconds, std::chars_format::scientific);
  if (ec != std::errc()) return "0";
  const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));

  std::string result;
  std::size_t pos = 0;
  if (text[pos] == '-') {
    result += '-';
    ++pos;
  }
  const std::size_t e_pos = text.find('e');
  std::string digits;
  for (std::size_t i = pos; i < e_pos; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  // The exponent is at most three digits with a sign; atoi does not throw.
  const int exponent = std::atoi(std::string(text.substr(e_pos + 1)).c_str());
  const auto count = static_cast<int>(digits.size());

  if (exponent < 0) {
    result += "0.";
    result.append(static_cast<std::size_t>(-exponent - 1), '0');
    result += digits;
  } else if (exponent + 1 >= count) {
    result += digits;
    result.append(static_cast<std::size_t>(exponent + 1 - count), '0');
  } else {
    const auto split = static_cast<std::size_t>(exponent + 1);
    result += digits.substr(0, split);
    result += '.';
    result += digits.substr(split);
  }
  return result;
}

std::string format_duration(std::chrono::nanoseconds duration) {
  return format_seconds(duration_seconds(duration));
}

}  // namespace runner
