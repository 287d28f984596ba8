// Debug renderings of values inside failure messages.
//
// Texts show in double quotes with escapes, optional texts as None or
// Some("..."), exit statuses as ExitStatus(ExitStatus(N)). Values of any
// other type show through `debug_value`: a `debug(value)` overload found by
// lookup (the ones below, or a user's own beside its type) wins; then bools as
// true / false, floating-point numbers in their shortest exact form, enums
// without a printer as their underlying number, and whatever std::format or
// an operator<< can print; a value nothing can print shows as
// "<unprintable `Type`>", so that a check compiles for every type.
#pragma once

#include "platform/requires_cxx20.h"

#include <charconv>
#include <concepts>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <version>

#if defined(__cpp_lib_format)
#include <format>
#endif

namespace platform {
struct ExitStatus;
}

namespace runner {

std::string debug(std::string_view text);                   // "a\"b\n"
std::string debug(const std::optional<std::string>& text);  // None / Some("...")
inline std::string debug(const std::string& text) { return debug(std::string_view(text)); }
inline std::string debug(const char* text) { return debug(std::string_view(text)); }
// The quoted form used by expected-failure judging (same escapes as debug).
inline std::string quoted(std::string_view text) { return debug(text); }
// ExitStatus(ExitStatus(N)); a child ended by a signal shows
// ExitStatus(ExitStatus(signal: 9 (SIGKILL))).
std::string debug(const platform::ExitStatus& status);

// "<unprintable `Type`>", the type's name demangled where the platform can.
std::string unprintable(const std::type_info& type);

namespace detail {

template <typename T>
concept HasDebug = requires(const T& value) {
  { debug(value) } -> std::convertible_to<std::string>;
};

template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

#if defined(__cpp_lib_format)
// A disabled std::formatter specialisation cannot be constructed.
template <typename T>
concept Formattable = std::is_default_constructible_v<std::formatter<T, char>>;
#else
template <typename T>
concept Formattable = false;
#endif

template <std::floating_point T>
std::string shortest(T value) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}

}  // namespace detail

// The debug rendering of `value`, by the order given at the top of the file.
template <typename T>
std::string debug_value(const T& value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return "nullptr";  // would otherwise be taken for a C string
  } else if constexpr (detail::HasDebug<T>) {
    return debug(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::shortest(value);
  } else if constexpr (detail::Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else if constexpr (detail::Formattable<T>) {
#if defined(__cpp_lib_format)
    return std::format("{}", value);
#endif
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<std::underlying_type_t<T>>(value));
  } else {
    return unprintable(typeid(T));
  }
}

}  // namespace runner
