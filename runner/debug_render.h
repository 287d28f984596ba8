// Debug renderings of values inside failure messages.
//
// Texts show in double quotes with escapes, optional texts as None or
// Some("..."), exit statuses as ExitStatus(ExitStatus(N)). Values of any
// other type show through `debug_value`, the first of these that fits:
//
// 1. a specialisation of `runner::Debug<T>` with a static
//    `std::string render(const T&)`: the customisation point for any type,
//    a standard one included, wherever the specialisation is declared
//    (before the check that uses it);
// 2. a `debug(value)` overload found by lookup: the ones below, or a
//    user's own beside its type (in the type's namespace);
// 3. bools as true / false, floating-point numbers in their shortest exact
//    form;
// 4. whatever an operator<< can print;
// 5. the standard library's shapes, their elements rendered by these same
//    rules: optional as Some(x) / None, variant as its held value, pairs
//    and tuples as (a, b), maps as {k: v, ...}, and any other range (a
//    vector, a set, an array) as [a, b, ...];
// 6. whatever std::format can print; enums without a printer as their
//    underlying number;
//
// and a value nothing can print shows as "<unprintable `Type`>", so that a
// check compiles for every type.
#pragma once

#include "platform/requires_cxx20.h"

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <ostream>
#include <ranges>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <version>

#if defined(__cpp_lib_format)
#include <format>
#endif

namespace platform {
struct ExitStatus;
}

namespace runner {

// The customisation point of debug_value: specialise it for a type to give
// its rendering, e.g.
//
//   template <> struct runner::Debug<Point> {
//     static std::string render(const Point& p) { return "(" + ... + ")"; }
//   };
template <typename T>
struct Debug;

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
concept HasDebugSpecialisation = requires(const T& value) {
  { Debug<T>::render(value) } -> std::convertible_to<std::string>;
};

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

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <typename T>
inline constexpr bool kIsVariant = false;
template <typename... Ts>
inline constexpr bool kIsVariant<std::variant<Ts...>> = true;

template <typename T>
concept TupleLike = requires {
  typename std::tuple_size<T>::type;
}
&&!std::ranges::range<T>;

template <typename T>
concept MapLike = std::ranges::range<T> && requires {
  typename T::key_type;
  typename T::mapped_type;
};

}  // namespace detail

template <typename T>
std::string debug_value(const T& value);

namespace detail {

template <typename Tuple, std::size_t... I>
std::string tuple_text(const Tuple& t, std::index_sequence<I...>) {
  std::string text = "(";
  ((text += (I == 0 ? "" : ", "), text += debug_value(std::get<I>(t))), ...);
  return text + ")";
}

template <typename Range>
std::string range_text(const Range& range) {
  constexpr bool kMap = MapLike<Range>;
  std::string text = kMap ? "{" : "[";
  bool first = true;
  for (const auto& element : range) {
    if (!first) text += ", ";
    first = false;
    if constexpr (kMap) {
      text += debug_value(element.first) + ": " + debug_value(element.second);
    } else {
      text += debug_value(element);
    }
  }
  return text + (kMap ? "}" : "]");
}

}  // namespace detail

// The debug rendering of `value`, by the order given at the top of the file.
template <typename T>
std::string debug_value(const T& value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return "nullptr";  // would otherwise be taken for a C string
  } else if constexpr (detail::HasDebugSpecialisation<T>) {
    return std::string(Debug<T>::render(value));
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
  } else if constexpr (detail::kIsOptional<T>) {
    return value ? "Some(" + debug_value(*value) + ")" : std::string("None");
  } else if constexpr (detail::kIsVariant<T>) {
    if (value.valueless_by_exception()) return "<valueless variant>";
    return std::visit([](const auto& held) { return debug_value(held); }, value);
  } else if constexpr (detail::TupleLike<T>) {
    return detail::tuple_text(value, std::make_index_sequence<std::tuple_size_v<T>>{});
  } else if constexpr (std::ranges::range<T>) {
    return detail::range_text(value);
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
