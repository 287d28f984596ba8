// How the GoogleTest front end prints values in failure messages, as
// GoogleTest's documentation describes it: a `PrintTo(const T&,
// std::ostream*)` overload found beside the type wins, then containers as
// `{ 1, 2, 3 }`, pairs and tuples as `(1, "a")`, optionals, variants,
// anything with an `operator<<`, enums as their number, and every other
// value as its bytes. Strings show quoted with C escapes.
//
// This header is C++17 (the suites that include it may be built so); the
// library behind it is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace testing {
namespace internal {

// The library's own printers for the types whose form it fixes.
void PrintStringTo(std::string_view text, std::ostream* os);
void PrintWideStringTo(std::wstring_view text, std::ostream* os);
void PrintCharTo(int c, std::ostream* os);  // 'a' (97, 0x61)
void PrintBytesTo(const unsigned char* bytes, std::size_t size, std::ostream* os);

template <typename T, typename = void>
struct IsContainer : std::false_type {};
template <typename T>
struct IsContainer<T, std::void_t<decltype(std::begin(std::declval<const T&>())),
                                  decltype(std::end(std::declval<const T&>()))>> : std::true_type {
};

template <typename T, typename = void>
struct IsStreamable : std::false_type {};
template <typename T>
struct IsStreamable<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <typename T>
struct IsTupleLike : std::false_type {};
template <typename... Ts>
struct IsTupleLike<std::tuple<Ts...>> : std::true_type {};
template <typename A, typename B>
struct IsTupleLike<std::pair<A, B>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVariant : std::false_type {};
template <typename... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <typename T>
void UniversalPrint(const T& value, std::ostream* os);

template <typename Tuple, std::size_t... I>
void PrintTupleTo(const Tuple& t, std::ostream* os, std::index_sequence<I...>) {
  *os << "(";
  ((*os << (I == 0 ? "" : ", "), UniversalPrint(std::get<I>(t), os)), ...);
  *os << ")";
}

// What a value prints as when no PrintTo of its own is found.
template <typename T>
void DefaultPrintTo(const T& value, std::ostream* os) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    *os << "(nullptr)";
  } else if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) {
      *os << "NULL";
    } else if constexpr (std::is_function_v<std::remove_pointer_t<T>>) {
      *os << reinterpret_cast<const void*>(value);
    } else {
      *os << static_cast<const void*>(value);
    }
  } else if constexpr (IsContainer<T>::value) {
    constexpr std::size_t kMaxShown = 32;
    std::size_t count = 0;
    *os << "{";
    for (const auto& element : value) {
      if (count == kMaxShown) {
        *os << ", ...";
        break;
      }
      *os << (count == 0 ? " " : ", ");
      UniversalPrint(element, os);
      ++count;
    }
    *os << (count == 0 ? "}" : " }");
  } else if constexpr (IsTupleLike<T>::value) {
    PrintTupleTo(value, os, std::make_index_sequence<std::tuple_size<T>::value>{});
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      *os << "(";
      UniversalPrint(*value, os);
      *os << ")";
    } else {
      *os << "(nullopt)";
    }
  } else if constexpr (IsVariant<T>::value) {
    *os << "(index = " << value.index() << ", value ";
    std::visit([os](const auto& held) { UniversalPrint(held, os); }, value);
    *os << ")";
  } else if constexpr (IsStreamable<T>::value) {
    *os << value;
  } else if constexpr (std::is_enum_v<T>) {
    *os << static_cast<long long>(value);
  } else {
    PrintBytesTo(reinterpret_cast<const unsigned char*>(std::addressof(value)), sizeof(T), os);
  }
}

// The overloads a user's own PrintTo competes with: a non-template one
// beside the type is the better match and wins.
template <typename T>
void PrintTo(const T& value, std::ostream* os) {
  DefaultPrintTo(value, os);
}
inline void PrintTo(const std::string& s, std::ostream* os) { PrintStringTo(s, os); }
inline void PrintTo(std::string_view s, std::ostream* os) { PrintStringTo(s, os); }
inline void PrintTo(const std::wstring& s, std::ostream* os) { PrintWideStringTo(s, os); }
inline void PrintTo(const char* s, std::ostream* os) {
  if (s == nullptr) {
    *os << "NULL";
  } else {
    PrintStringTo(s, os);
  }
}
inline void PrintTo(char* s, std::ostream* os) { PrintTo(static_cast<const char*>(s), os); }
inline void PrintTo(char c, std::ostream* os) { PrintCharTo(static_cast<unsigned char>(c), os); }
inline void PrintTo(signed char c, std::ostream* os) { PrintCharTo(c, os); }
inline void PrintTo(unsigned char c, std::ostream* os) { PrintCharTo(c, os); }
inline void PrintTo(bool b, std::ostream* os) { *os << (b ? "true" : "false"); }
inline void PrintTo(std::nullptr_t, std::ostream* os) { *os << "(nullptr)"; }

template <typename T>
void UniversalPrint(const T& value, std::ostream* os) {
  if constexpr (std::is_array_v<T>) {
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
      PrintTo(static_cast<const char*>(value), os);
    } else {
      *os << "{";
      for (std::size_t i = 0; i < std::extent_v<T>; ++i) {
        *os << (i == 0 ? " " : ", ");
        UniversalPrint(value[i], os);
      }
      *os << (std::extent_v<T> == 0 ? "}" : " }");
    }
  } else {
    PrintTo(value, os);  // unqualified: a PrintTo beside T is found too
  }
}

}  // namespace internal

// The printed form of `value`, as failure messages show it.
template <typename T>
std::string PrintToString(const T& value) {
  std::ostringstream out;
  internal::UniversalPrint(value, &out);
  return out.str();
}

}  // namespace testing
