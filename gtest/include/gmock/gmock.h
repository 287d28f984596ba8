// The part of GoogleMock's <gmock/gmock.h> that suites use for checks:
// EXPECT_THAT / ASSERT_THAT, MATCHER / MATCHER_P..P3, Matcher<T>, and the
// common matchers (Eq, Ne, Lt, Le, Gt, Ge, _, HasSubstr, StartsWith,
// EndsWith, StrEq, ElementsAre, UnorderedElementsAre, IsEmpty, SizeIs,
// Contains, Each, Not, AllOf, AnyOf, Pointee, IsNull, NotNull, Truly, Pair,
// Key, FloatEq, DoubleEq, DoubleNear, Optional, ContainsRegex, MatchesRegex,
// IsTrue, IsFalse). Mock classes are not provided.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace testing {

// Where a matcher explains why a value matched or not.
class MatchResultListener {
 public:
  // A null stream is a valid argument and makes a quiet listener that drops what is written to it.
  // Code in this header that only wants a yes or no builds one on the stack with nullptr.
  explicit MatchResultListener(std::ostream* os) : os_(os) {}
  template <typename T>
  MatchResultListener& operator<<(const T& x) {
    // The null check lets matchers write notes unconditionally, so their MatchAndExplain bodies
    // need no test for a quiet listener.
    if (os_) *os_ << x;
    return *this;
  }
  // Returns null for a quiet listener. A caller that writes through this pointer, instead of
  // through operator<<, has to check it or IsInterested first.
  std::ostream* stream() { return os_; }
  bool IsInterested() const { return os_ != nullptr; }

 private:
  std::ostream* os_;
};

namespace internal {

// The base of every matcher here, polymorphic or not.
struct MatcherTag {};
// Decides whether an argument is used as a matcher or as a plain value to compare with. The test
// is inheritance from MatcherTag alone, so a hand-written matcher without that base would be
// wrapped in EqMatcher by AsMatcher.
template <typename M>
inline constexpr bool kIsMatcher = std::is_base_of_v<MatcherTag, std::decay_t<M>>;

template <typename V>
struct EqMatcher;

template <typename M>
std::string Describe(const M& matcher) {
  std::ostringstream out;
  matcher.DescribeTo(&out);
  return out.str();
}
template <typename M>
std::string DescribeNegation(const M& matcher) {
  std::ostringstream out;
  matcher.DescribeNegationTo(&out);
  return out.str();
}

// The common route by which composite matchers call the ones they hold. MatchAndExplain is usually
// a template on the value type, so a matcher that cannot handle a T fails to compile here rather
// than failing the test at run time.
template <typename M, typename T>
bool MatchWith(const M& matcher, const T& value, MatchResultListener* listener) {
  return matcher.MatchAndExplain(value, listener);
}

// Gives every matcher its negated description: "not (" ... ")".
template <typename Derived>
struct MatcherBase : MatcherTag {
  // Calls the derived DescribeTo through a static cast, with no virtual functions, so Derived must
  // be the class that inherits from this base. A matcher with better wording declares its own
  // DescribeNegationTo, which hides this one. The empty base also explains the leading {} in the
  // aggregate initialisers further down: it initialises the base before the fields.
  void DescribeNegationTo(std::ostream* os) const {
    *os << "not (";
    static_cast<const Derived*>(this)->DescribeTo(os);
    *os << ")";
  }
};

// Integers of mixed signedness compare by value, without a warning.
template <typename A, typename B>
inline constexpr bool kMixedSign =
    std::is_integral_v<A>&& std::is_integral_v<B> && !std::is_same_v<A, bool> &&
    !std::is_same_v<B, bool> && (std::is_signed_v<A> != std::is_signed_v<B>);
// A plain == between int -1 and unsigned 4294967295 converts the -1 to unsigned and, with 32-bit
// int, finds them equal. Here the sign is tested first, so that pair is unequal, while 3 and 3u
// are still equal.
template <typename A, typename B>
bool SafeEqual(const A& a, const B& b) {
  if constexpr (kMixedSign<A, B>) {
    if constexpr (std::is_signed_v<A>) {
      // The cast runs only once a is known not to be negative, so it keeps the value. Reversing
      // the two operands of && would not change the result, but dropping the first would bring the
      // wraparound back.
      return a >= 0 && static_cast<std::make_unsigned_t<A>>(a) == b;
    } else {
      return b >= 0 && a == static_cast<std::make_unsigned_t<B>>(b);
    }
  } else {
    return a == b;
  }
}
// Ordering counterpart of SafeEqual. With plain operators -1 < 1u is false, because -1 becomes a
// huge unsigned number; here it is true.
template <typename A, typename B>
bool SafeLess(const A& a, const B& b) {
  if constexpr (kMixedSign<A, B>) {
    if constexpr (std::is_signed_v<A>) {
      // A negative a is below every unsigned b, so the comparison is settled before any cast.
      return a < 0 || static_cast<std::make_unsigned_t<A>>(a) < b;
    } else {
      // A negative b cannot be above an unsigned a, so the answer is false without looking at a.
      return b >= 0 && a < static_cast<std::make_unsigned_t<B>>(b);
    }
  } else {
    return a < b;
  }
}

template <typename V>
struct EqMatcher : MatcherBase<EqMatcher<V>> {
  // Held by value. When V is a pointer type, only the pointer is copied and what it points to has
  // to outlive the matcher.
  V expected;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    // The tested value is the left operand and the expected one the right, which matters when the
    // types differ and only one order of operator== exists.
    return SafeEqual(x, expected);
  }
  void DescribeTo(std::ostream* os) const { *os << "is equal to " << PrintToString(expected); }
  void DescribeNegationTo(std::ostream* os) const {
    *os << "isn't equal to " << PrintToString(expected);
  }
};

// A matcher as given, or a plain value taken as "equal to it".
template <typename M>
auto AsMatcher(const M& m) {
  if constexpr (kIsMatcher<M>) {
    // Matchers are returned by copy, so composites own their parts and do not depend on the
    // lifetime of the caller's temporaries.
    return m;
  } else if constexpr (std::is_array_v<M> || std::is_same_v<std::decay_t<M>, const char*> ||
                       std::is_same_v<std::decay_t<M>, char*>) {
    // M is deduced from a reference, so a literal such as "abc" arrives as an array of four chars
    // and not as a pointer. Turning it into std::string makes the comparison one of contents
    // instead of addresses, and copies the text so that the matcher owns it.
    return EqMatcher<std::string>{{}, std::string(m)};
  } else {
    // Any other value is copied with its own type: 3 becomes EqMatcher<int>, which can still be
    // compared with a std::size_t because SafeEqual handles the mixed signs.
    return EqMatcher<M>{{}, m};
  }
}

// Generates one comparison matcher. The mixed argument is an expression pasted into
// MatchAndExplain, so it refers to that function's x and to the field bound. It is used only for
// integers of different signedness; all other types go through their own operator. The negated
// words are passed in full because they replace the "not (...)" of MatcherBase.
#define PRIMER_GMOCK_COMPARISON_(Name, op, mixed, words, negated)                               \
  template <typename V>                                                                         \
  struct Name : MatcherBase<Name<V>> {                                                          \
    V bound;                                                                                    \
    template <typename T>                                                                       \
    bool MatchAndExplain(const T& x, MatchResultListener*) const {                              \
      if constexpr (kMixedSign<T, V>) {                                                         \
        return mixed;                                                                           \
      } else {                                                                                  \
        return x op bound;                                                                      \
      }                                                                                         \
    }                                                                                           \
    void DescribeTo(std::ostream* os) const { *os << words << PrintToString(bound); }           \
    void DescribeNegationTo(std::ostream* os) const { *os << negated << PrintToString(bound); } \
  };
// The mixed forms are built from SafeEqual and SafeLess alone: x <= bound is written as !(bound <
// x), which holds because integers are totally ordered. For x = -1 and bound = 0u, SafeLess(0u,
// -1) is false, so Le matches. That rewriting would be wrong for NaN, but floating-point values
// take the operator branch.
PRIMER_GMOCK_COMPARISON_(NeMatcher, !=, !SafeEqual(x, bound), "isn't equal to ", "is equal to ")
PRIMER_GMOCK_COMPARISON_(LtMatcher, <, SafeLess(x, bound), "is < ", "isn't < ")
PRIMER_GMOCK_COMPARISON_(LeMatcher, <=, !SafeLess(bound, x), "is <= ", "isn't <= ")
PRIMER_GMOCK_COMPARISON_(GtMatcher, >, SafeLess(bound, x), "is > ", "isn't > ")
PRIMER_GMOCK_COMPARISON_(GeMatcher, >=, !SafeLess(x, bound), "is >= ", "isn't >= ")
#undef PRIMER_GMOCK_COMPARISON_

struct AnythingMatcher : MatcherBase<AnythingMatcher> {
  // The value is never inspected, so this accepts types that have no comparison or copy
  // operations.
  template <typename T>
  bool MatchAndExplain(const T&, MatchResultListener*) const {
    return true;
  }
  void DescribeTo(std::ostream* os) const { *os << "is anything"; }
  void DescribeNegationTo(std::ostream* os) const { *os << "never matches"; }
};

// The text of a string-like value.
template <typename T>
std::string TextOf(const T& x) {
  // A null char pointer becomes an empty string, since constructing std::string from null is
  // undefined. The explicit construction in the other branch also accepts std::string_view, which
  // does not convert implicitly.
  if constexpr (std::is_pointer_v<T>) {
    return x ? std::string(x) : std::string();
  } else {
    return std::string(x);
  }
}

// The order of the enumerators is also the order of kWords in TextMatcher::DescribeTo, which
// indexes by the enumerator's value. A new test needs an entry in the same position there and a
// case in MatchAndExplain.
enum class TextTest { kSubstring, kPrefix, kSuffix, kEqual, kNotEqual, kEqualNoCase };
struct TextMatcher : MatcherBase<TextMatcher> {
  TextTest test;
  std::string text;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    if constexpr (std::is_pointer_v<T>) {
      // Null is settled before TextOf can turn it into an empty string. Otherwise StrEq("") or
      // HasSubstr("") would match a null pointer; as it is, null satisfies only StrNe, whatever
      // its text.
      if (x == nullptr) return test == TextTest::kNotEqual;
    }
    const std::string s = TextOf(x);
    switch (test) {
      case TextTest::kSubstring:
        return s.find(text) != std::string::npos;
      case TextTest::kPrefix:
        // compare clamps the length to what s has, so a shorter s compares as unequal instead of
        // throwing: "ab" tested for the prefix "abc" compares "ab" with "abc".
        return s.compare(0, text.size(), text) == 0 && s.size() >= text.size();
      case TextTest::kSuffix:
        // The size test has to come first. With s = "ab" and text = "abc" the subtraction would
        // wrap to a huge offset, and compare throws std::out_of_range for an offset beyond the
        // end.
        return s.size() >= text.size() && s.compare(s.size() - text.size(), text.size(), text) == 0;
      case TextTest::kEqual:
        return s == text;
      case TextTest::kNotEqual:
        return s != text;
      case TextTest::kEqualNoCase:
        // Equal lengths are needed before the loop, which indexes text with positions taken from
        // s.
        if (s.size() != text.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
          // tolower is defined only for unsigned char values and EOF, so a plain char with its
          // high bit set has to be cast first. Folding is byte by byte, so letters encoded in
          // several bytes are not matched across case.
          if (std::tolower(static_cast<unsigned char>(s[i])) !=
              std::tolower(static_cast<unsigned char>(text[i]))) {
            return false;
          }
        }
        return true;
    }
    // Reached only if test holds a value outside the enumerators, since each case above returns.
    return false;
  }
  void DescribeTo(std::ostream* os) const {
    static const char* const kWords[] = {"has substring ",  "starts with ",
                                         "ends with ",      "is equal to ",
                                         "isn't equal to ", "is equal to (ignoring case) "};
    *os << kWords[static_cast<int>(test)] << PrintToString(text);
  }
  void DescribeNegationTo(std::ostream* os) const {
    *os << "not (";
    DescribeTo(os);
    *os << ")";
  }
};

struct RegexMatcher : MatcherBase<RegexMatcher> {
  std::string pattern;
  bool whole;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    // Unlike TextMatcher, this lets a null pointer through as empty text, so a pattern that
    // accepts the empty string matches null.
    const std::string s = TextOf(x);
    // The pattern uses POSIX extended syntax, not the ECMAScript default of std::regex. It is
    // compiled on each match, so a malformed pattern throws std::regex_error when the matcher is
    // applied and not when it is created.
    const std::regex re(pattern, std::regex::extended);
    // regex_match must consume the entire text, while regex_search accepts a match anywhere in it.
    // For the pattern b+ and the text "abbc", ContainsRegex succeeds and MatchesRegex fails.
    return whole ? std::regex_match(s, re) : std::regex_search(s, re);
  }
  void DescribeTo(std::ostream* os) const {
    *os << (whole ? "matches" : "contains") << " regular expression " << PrintToString(pattern);
  }
};

// Derives from MatcherTag directly because it supplies both descriptions itself, by swapping those
// of the inner matcher. Not(Eq(5)) therefore reads "isn't equal to 5", and a double Not reads like
// the matcher it started from.
template <typename M>
struct NotMatcher : MatcherTag {
  M inner;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener* listener) const {
    // The inner matcher still gets the real listener: when Not fails, the inner one has matched,
    // and its note says why. Not(SizeIs(3)) on three elements reports "whose size 3 matches".
    return !MatchWith(inner, x, listener);
  }
  void DescribeTo(std::ostream* os) const { inner.DescribeNegationTo(os); }
  void DescribeNegationTo(std::ostream* os) const { inner.DescribeTo(os); }
};

// One template for AllOf (kAll true) and AnyOf (kAll false).
template <bool kAll, typename... Ms>
struct JunctionMatcher : MatcherBase<JunctionMatcher<kAll, Ms...>> {
  std::tuple<Ms...> inner;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener* listener) const {
    return std::apply(
        [&](const auto&... m) {
          if constexpr (kAll) {
            // The fold runs left to right and stops at the first failure, so later matchers may
            // rely on earlier ones having passed. With no matchers it yields true.
            return (MatchWith(m, x, listener) && ...);
          } else {
            // Stops at the first success, and yields false when there are no matchers.
            // Alternatives tried before the one that matched may already have written notes to the
            // listener.
            return (MatchWith(m, x, listener) || ...);
          }
        },
        inner);
  }
  // Each matcher after the first closes the previous parenthesis before opening its own, and the
  // last one is closed after the loop: AllOf(Gt(1), Lt(5)) gives "(is > 1) and (is < 5)".
  void DescribeTo(std::ostream* os) const {
    bool first = true;
    std::apply(
        [&](const auto&... m) {
          ((*os << (first ? "(" : (kAll ? ") and (" : ") or (")), m.DescribeTo(os), first = false),
           ...);
        },
        inner);
    *os << ")";
  }
};

// Detects a size() member callable on a const object. The specialisation below drops out silently
// when the expression is ill-formed, leaving this false default.
template <typename T, typename = void>
struct HasSize : std::false_type {};
template <typename T>
struct HasSize<T, std::void_t<decltype(std::declval<const T&>().size())>> : std::true_type {};

template <typename C>
std::size_t CountOf(const C& c) {
  // Prefers size() and otherwise counts from begin to end, which covers built-in arrays and
  // std::forward_list. The count walks the range when its iterators are not random access.
  if constexpr (HasSize<C>::value) {
    return static_cast<std::size_t>(c.size());
  } else {
    return static_cast<std::size_t>(std::distance(std::begin(c), std::end(c)));
  }
}

struct IsEmptyMatcher : MatcherBase<IsEmptyMatcher> {
  template <typename C>
  bool MatchAndExplain(const C& c, MatchResultListener* listener) const {
    const std::size_t n = CountOf(c);
    // The size is noted only for a non-empty container, where it explains the failure.
    if (n != 0) *listener << "whose size is " << n;
    return n == 0;
  }
  void DescribeTo(std::ostream* os) const { *os << "is empty"; }
  void DescribeNegationTo(std::ostream* os) const { *os << "isn't empty"; }
};

template <typename M>
struct SizeIsMatcher : MatcherBase<SizeIsMatcher<M>> {
  // Any matcher that accepts a std::size_t, so SizeIs(Gt(2)) works as well as SizeIs(3). In the
  // latter the field is an EqMatcher<int>, and the mixed-sign path of SafeEqual does the
  // comparison.
  M size;
  template <typename C>
  bool MatchAndExplain(const C& c, MatchResultListener* listener) const {
    const std::size_t n = CountOf(c);
    // The inner matcher's own notes are discarded and replaced by a single note naming the size,
    // written on success as well as failure so that it is there under Not.
    MatchResultListener quiet(nullptr);
    const bool matched = MatchWith(size, n, &quiet);
    *listener << "whose size " << n << (matched ? " matches" : " doesn't match");
    return matched;
  }
  void DescribeTo(std::ostream* os) const {
    *os << "has a size that ";
    size.DescribeTo(os);
  }
};

// One template for Each (kEach true) and Contains (kEach false); the flag picks both the early
// exit and the result for an exhausted range.
template <typename M, bool kEach>
struct ElementMatcher : MatcherBase<ElementMatcher<M, kEach>> {
  M element;
  template <typename C>
  bool MatchAndExplain(const C& c, MatchResultListener*) const {
    MatchResultListener quiet(nullptr);
    for (const auto& x : c) {
      const bool matched = MatchWith(element, x, &quiet);
      // Each is decided by the first element that fails and Contains by the first that matches, so
      // the remaining elements are not tested.
      if (kEach && !matched) return false;
      if (!kEach && matched) return true;
    }
    // Reaching the end means that no element decided the matter. Each then holds and Contains does
    // not, which also makes an empty container match Each and fail Contains.
    return kEach;
  }
  void DescribeTo(std::ostream* os) const {
    *os << (kEach ? "only contains elements that " : "contains at least one element that ");
    element.DescribeTo(os);
  }
};

// Matches by position in iteration order: the first matcher takes the first element, and so on.
template <typename... Ms>
struct ElementsAreMatcher : MatcherBase<ElementsAreMatcher<Ms...>> {
  std::tuple<Ms...> elements;
  template <typename C>
  bool MatchAndExplain(const C& c, MatchResultListener* listener) const {
    const std::size_t n = CountOf(c);
    // The counts must agree before the fold below, which advances the iterator once per matcher
    // without testing for the end. An empty container fails here without a note.
    if (n != sizeof...(Ms)) {
      if (n != 0) *listener << "which has " << n << (n == 1 ? " element" : " elements");
      return false;
    }
    auto it = std::begin(c);
    std::size_t index = 0;
    bool all = true;
    MatchResultListener quiet(nullptr);
    // The fold visits all matchers, but once all is false the && skips further matching, so only
    // the first mismatch is reported. For the values 1, 2, 3 against ElementsAre(1, 5, 6) the note
    // is "whose element #1 doesn't match", counting from zero, and 3 is never tested. The iterator
    // and index advance either way.
    std::apply(
        [&](const auto&... m) {
          ((all && !MatchWith(m, *it, &quiet)
                ? (*listener << "whose element #" << index << " doesn't match", all = false)
                : false,
            ++it, ++index),
           ...);
        },
        elements);
    return all;
  }
  void DescribeTo(std::ostream* os) const {
    // ElementsAre() with no arguments matches exactly the empty containers, and is described that
    // way.
    if constexpr (sizeof...(Ms) == 0) {
      *os << "is empty";
    } else {
      *os << "has " << sizeof...(Ms) << (sizeof...(Ms) == 1 ? " element" : " elements")
          << " where\n";
      std::size_t index = 0;
      std::apply(
          [&](const auto&... m) {
            ((*os << (index == 0 ? "" : ",\n") << "element #" << index << " ", m.DescribeTo(os),
              ++index),
             ...);
          },
          elements);
    }
  }
};

// Whether each element can be given a matcher of its own: a bipartite
// matching found by augmenting paths.
bool FindPerfectMatching(const std::vector<std::vector<bool>>& can_match);

// Order does not matter, but each matcher must be paired with a different element. Taking the
// first fit is not enough: for the values 1, 2 and the matchers _, Eq(1), giving 1 to _ would
// leave 2 without a partner, although the opposite pairing works.
template <typename... Ms>
struct UnorderedElementsAreMatcher : MatcherBase<UnorderedElementsAreMatcher<Ms...>> {
  std::tuple<Ms...> elements;
  template <typename C>
  bool MatchAndExplain(const C& c, MatchResultListener* listener) const {
    const std::size_t n = CountOf(c);
    if (n != sizeof...(Ms)) {
      if (n != 0) *listener << "which has " << n << (n == 1 ? " element" : " elements");
      return false;
    }
    // Row i is the i-th element in iteration order and column j the j-th matcher. The count check
    // above makes the table square. For the example of 1, 2 against _, Eq(1) the rows are true,
    // true and true, false.
    std::vector<std::vector<bool>> can_match;
    MatchResultListener quiet(nullptr);
    for (const auto& x : c) {
      std::vector<bool> row;
      // Each element is tested against each matcher with no short cut, because the pairing step
      // needs the full table. A predicate used here therefore runs once per element.
      std::apply([&](const auto&... m) { (row.push_back(MatchWith(m, x, &quiet)), ...); },
                 elements);
      can_match.push_back(std::move(row));
    }
    const bool matched = FindPerfectMatching(can_match);
    if (!matched) *listener << "where no permutation of the elements satisfies the matchers";
    return matched;
  }
  void DescribeTo(std::ostream* os) const {
    *os << "has " << sizeof...(Ms) << " elements and there exists some permutation of elements "
        << "such that:\n";
    // Numbers the matchers in the order they were given; it does not say where in the container
    // the element has to be.
    std::size_t index = 0;
    std::apply(
        [&](const auto&... m) {
          ((*os << (index == 0 ? "" : ", and\n") << " - element #" << index << " ",
            m.DescribeTo(os), ++index),
           ...);
        },
        elements);
  }
};

template <typename M>
struct PointeeMatcher : MatcherBase<PointeeMatcher<M>> {
  M inner;
  template <typename P>
  bool MatchAndExplain(const P& p, MatchResultListener* listener) const {
    // A null pointer fails before it is dereferenced, so Pointee(_) amounts to a non-null check,
    // and Not(Pointee(...)) matches null. Only ! and * are used, so smart pointers work like raw
    // ones.
    if (!p) return false;
    return MatchWith(inner, *p, listener);
  }
  void DescribeTo(std::ostream* os) const {
    *os << "points to a value that ";
    inner.DescribeTo(os);
  }
};

struct NullMatcher : MatcherBase<NullMatcher> {
  bool null;
  template <typename P>
  bool MatchAndExplain(const P& p, MatchResultListener*) const {
    // The null field selects the wanted outcome: IsNull compares the test with true and NotNull
    // with false, so one matcher serves both.
    return (p == nullptr) == null;
  }
  void DescribeTo(std::ostream* os) const { *os << (null ? "is NULL" : "isn't NULL"); }
};

struct BoolMatcher : MatcherBase<BoolMatcher> {
  bool expected;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    // The explicit cast admits types whose conversion to bool is explicit, such as smart pointers
    // and std::optional.
    return static_cast<bool>(x) == expected;
  }
  void DescribeTo(std::ostream* os) const { *os << (expected ? "is true" : "is false"); }
};

template <typename Pred>
struct TrulyMatcher : MatcherBase<TrulyMatcher<Pred>> {
  Pred pred;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    // The predicate is called through a const matcher, so its call operator must be const; a
    // mutable lambda does not compile here.
    return static_cast<bool>(pred(x));
  }
  void DescribeTo(std::ostream* os) const { *os << "satisfies the given predicate"; }
};

template <typename KM, typename VM>
struct PairMatcher : MatcherBase<PairMatcher<KM, VM>> {
  KM first;
  VM second;
  template <typename P>
  bool MatchAndExplain(const P& p, MatchResultListener* listener) const {
    // The second field is tested only when the first has matched. Both write to the same listener.
    return MatchWith(first, p.first, listener) && MatchWith(second, p.second, listener);
  }
  void DescribeTo(std::ostream* os) const {
    *os << "has a first field that ";
    first.DescribeTo(os);
    *os << ", and has a second field that ";
    second.DescribeTo(os);
  }
};

template <typename M>
struct KeyMatcher : MatcherBase<KeyMatcher<M>> {
  M key;
  template <typename P>
  bool MatchAndExplain(const P& p, MatchResultListener* listener) const {
    // Only the first field is read, so Contains(Key(k)) can look for a key in a map whatever its
    // mapped value is.
    return MatchWith(key, p.first, listener);
  }
  void DescribeTo(std::ostream* os) const {
    *os << "has a key that ";
    key.DescribeTo(os);
  }
};

// Serves the approximate comparisons in two modes: within a fixed distance when max_abs_error is
// zero or more, otherwise within 4 ULPs at the precision chosen by is_float.
struct FloatingMatcher : MatcherBase<FloatingMatcher> {
  double expected;
  double max_abs_error;  // negative: 4 ULPs
  bool is_float;
  // The default lets the factories leave this field out; NanSensitiveDoubleEq is the one that sets
  // it.
  bool nan_equal = false;
  template <typename T>
  bool MatchAndExplain(const T& x, MatchResultListener*) const {
    const double value = static_cast<double>(x);
    // NaN is settled before either mode. It matches only when both sides are NaN and nan_equal is
    // set, so DoubleEq(NaN) matches nothing, not even NaN.
    if (std::isnan(value) || std::isnan(expected)) {
      return nan_equal && std::isnan(value) && std::isnan(expected);
    }
    // The bound is inclusive: a difference of exactly max_abs_error matches.
    if (max_abs_error >= 0) return std::fabs(value - expected) <= max_abs_error;
    if (is_float) {
      // The distance has to be measured in float steps: one float ULP spans 2^29 double ULPs for
      // normal values, so a 4-ULP test on the widened doubles would reject neighbouring floats.
      // FloatEq widened expected from a float, so casting it back restores the same value.
      return AlmostEqualUlps(static_cast<float>(x), static_cast<float>(expected), 4u);
    }
    return AlmostEqualUlps(value, expected, std::uint64_t{4});
  }
  void DescribeTo(std::ostream* os) const {
    *os << "is approximately " << FloatingPointText(expected, 17);
    if (max_abs_error >= 0) *os << " (absolute error <= " << max_abs_error << ")";
  }
};

template <typename M>
struct OptionalMatcher : MatcherBase<OptionalMatcher<M>> {
  M inner;
  template <typename O>
  bool MatchAndExplain(const O& o, MatchResultListener* listener) const {
    // An empty optional fails with its own note and is never dereferenced. The inner matcher sees
    // the contained value, not the optional.
    if (!o) {
      *listener << "which is not engaged";
      return false;
    }
    return MatchWith(inner, *o, listener);
  }
  void DescribeTo(std::ostream* os) const {
    *os << "value ";
    inner.DescribeTo(os);
  }
};

// A matcher of T values, of any matcher: what Matcher<T> holds.
template <typename T>
class MatcherInterfaceHolder {
 public:
  // A member template cannot be virtual, so the value type is fixed to T here and the matcher's
  // own type is hidden behind the virtual calls. This lets matchers of unrelated types be held in
  // one Matcher<T>.
  virtual ~MatcherInterfaceHolder() = default;
  virtual bool MatchAndExplain(const T& x, MatchResultListener* listener) const = 0;
  virtual void DescribeTo(std::ostream* os) const = 0;
  virtual void DescribeNegationTo(std::ostream* os) const = 0;
};
template <typename T, typename M>
class MatcherModel : public MatcherInterfaceHolder<T> {
 public:
  // Takes ownership of the matcher. Since the override below is virtual, building a model requires
  // that M accept a const T&, so an unsuitable matcher is rejected when it is converted to
  // Matcher<T>.
  explicit MatcherModel(M m) : m_(std::move(m)) {}
  bool MatchAndExplain(const T& x, MatchResultListener* listener) const override {
    return MatchWith(m_, x, listener);
  }
  void DescribeTo(std::ostream* os) const override { m_.DescribeTo(os); }
  void DescribeNegationTo(std::ostream* os) const override { m_.DescribeNegationTo(os); }

 private:
  M m_;
};

// EXPECT_THAT's check.
template <typename M>
class MatcherChecker {
 public:
  explicit MatcherChecker(M matcher) : matcher_(std::move(matcher)) {}
  template <typename T>
  AssertionResult operator()(const char* value_text, const T& value) const {
    std::ostringstream explanation;
    MatchResultListener listener(&explanation);
    // The description and the printed value are built only on failure, so a passing check does not
    // pay for them.
    if (MatchWith(matcher_, value, &listener)) return AssertionSuccess();
    // For EXPECT_THAT(n, Eq(3)) with n equal to 4, the lines read "Value of: n", "Expected: is
    // equal to 3" and "  Actual: 4". A note from the listener follows the actual value after a
    // comma, as in ", whose size is 2".
    std::string text = "Value of: ";
    text += value_text;
    text += "\nExpected: " + Describe(matcher_);
    text += "\n  Actual: " + PrintToString(value);
    if (!explanation.str().empty()) text += ", " + explanation.str();
    return AssertionFailure() << text;
  }

 private:
  M matcher_;
};
template <typename M>
auto MakeMatcherChecker(const M& matcher) {
  // Converting here is what lets EXPECT_THAT(x, 5) take a bare value. The checker is then typed on
  // the resulting matcher, which can differ from the argument's type.
  auto m = AsMatcher(matcher);
  return MatcherChecker<decltype(m)>(m);
}

// A matcher's description from its MATCHER name when it gives none:
// "IsOK" becomes "is o k", as GoogleMock words it.
std::string DescriptionFromName(const char* name, bool negation);

}  // namespace internal

// Holds any matcher for one fixed value type, so that it can be stored, passed or reassigned
// without naming the concrete matcher. It carries MatcherTag itself, and so can be nested inside
// other matchers.
template <typename T>
class Matcher : public internal::MatcherTag {
 public:
  // A default-constructed Matcher accepts everything, which gives impl_ an object to call instead
  // of leaving it null.
  Matcher() : Matcher(internal::AnythingMatcher{}) {}
  // The first condition leaves plain values to the T constructor below. The second keeps this
  // template from competing with the copy and move constructors, which would wrap a Matcher in
  // another layer. A Matcher of a different value type is still wrapped.
  template <typename M, typename = std::enable_if_t<internal::kIsMatcher<M> &&
                                                    !std::is_same_v<std::decay_t<M>, Matcher>>>
  Matcher(M m)  // NOLINT: matchers convert implicitly, as in GoogleMock
      : impl_(std::make_shared<internal::MatcherModel<T, M>>(std::move(m))) {}
  // A plain value means equality with it, as AsMatcher does for the other matchers.
  Matcher(T value)  // NOLINT
      : Matcher(internal::EqMatcher<T>{{}, std::move(value)}) {}
  bool Matches(const T& x) const {
    MatchResultListener quiet(nullptr);
    return impl_->MatchAndExplain(x, &quiet);
  }
  bool MatchAndExplain(const T& x, MatchResultListener* listener) const {
    return impl_->MatchAndExplain(x, listener);
  }
  void DescribeTo(std::ostream* os) const { impl_->DescribeTo(os); }
  void DescribeNegationTo(std::ostream* os) const { impl_->DescribeNegationTo(os); }

 private:
  // Copies of a Matcher share one matcher, which is const and so is not changed through any of
  // them.
  std::shared_ptr<const internal::MatcherInterfaceHolder<T>> impl_;
};

// Used in MATCHER bodies: whether `value` matches, explained to `listener`.
template <typename M, typename T>
bool ExplainMatchResult(const M& matcher, const T& value, MatchResultListener* listener) {
  // The converted matcher is a temporary that lives until the end of this expression, so nothing
  // that refers to it may be kept from the call.
  return internal::MatchWith(internal::AsMatcher(matcher), value, listener);
}
// The value comes first here, the reverse of ExplainMatchResult. It returns a bare bool for use
// inside larger conditions.
template <typename M, typename T>
bool Value(const T& value, const M& matcher) {
  MatchResultListener quiet(nullptr);
  return internal::MatchWith(internal::AsMatcher(matcher), value, &quiet);
}
template <typename M>
auto Matches(const M& matcher) {
  auto m = internal::AsMatcher(matcher);
  // The lambda captures a copy of the matcher, so the returned predicate can outlive the argument
  // and be given to standard algorithms. Its parameter is generic, so one predicate can test
  // values of several types.
  return [m](const auto& value) {
    MatchResultListener quiet(nullptr);
    return internal::MatchWith(m, value, &quiet);
  };
}
// T is named by the caller and M is deduced. A matcher that is already a Matcher<T> is copied, not
// wrapped again.
template <typename T, typename M>
Matcher<T> MatcherCast(const M& matcher) {
  return Matcher<T>(internal::AsMatcher(matcher));
}
// Adds no checks of its own: it accepts exactly what MatcherCast accepts.
template <typename T, typename M>
Matcher<T> SafeMatcherCast(const M& matcher) {
  return MatcherCast<T>(matcher);
}
// Accepts a bare value too: DescribeMatcher(5) gives "is equal to 5", and with negation set "isn't
// equal to 5".
template <typename M>
std::string DescribeMatcher(const M& matcher, bool negation = false) {
  auto m = internal::AsMatcher(matcher);
  return negation ? internal::DescribeNegation(m) : internal::Describe(m);
}

inline const internal::AnythingMatcher _ = {};
// T does not affect the result: the matcher returned is the same as _, and accepts values of types
// other than T as well.
template <typename T>
internal::AnythingMatcher A() {
  return {};
}
template <typename T>
internal::AnythingMatcher An() {
  return {};
}

// V is deduced by value, so a literal becomes a const char*. Compared with a std::string that
// tests the contents, but compared with another char pointer it tests the addresses; StrEq tests
// contents in both cases.
template <typename V>
internal::EqMatcher<V> Eq(V v) {
  return {{}, std::move(v)};
}
template <typename V>
internal::NeMatcher<V> Ne(V v) {
  return {{}, std::move(v)};
}
template <typename V>
internal::LtMatcher<V> Lt(V v) {
  return {{}, std::move(v)};
}
template <typename V>
internal::LeMatcher<V> Le(V v) {
  return {{}, std::move(v)};
}
template <typename V>
internal::GtMatcher<V> Gt(V v) {
  return {{}, std::move(v)};
}
template <typename V>
internal::GeMatcher<V> Ge(V v) {
  return {{}, std::move(v)};
}
// The text matchers copy their argument into the matcher, so a temporary string may be passed.
// They apply to std::string, std::string_view and C strings alike.
inline internal::TextMatcher HasSubstr(const std::string& s) {
  return {{}, internal::TextTest::kSubstring, s};
}
inline internal::TextMatcher StartsWith(const std::string& s) {
  return {{}, internal::TextTest::kPrefix, s};
}
inline internal::TextMatcher EndsWith(const std::string& s) {
  return {{}, internal::TextTest::kSuffix, s};
}
inline internal::TextMatcher StrEq(const std::string& s) {
  return {{}, internal::TextTest::kEqual, s};
}
inline internal::TextMatcher StrNe(const std::string& s) {
  return {{}, internal::TextTest::kNotEqual, s};
}
inline internal::TextMatcher StrCaseEq(const std::string& s) {
  return {{}, internal::TextTest::kEqualNoCase, s};
}
inline internal::RegexMatcher ContainsRegex(const std::string& pattern) {
  return {{}, pattern, false};
}
inline internal::RegexMatcher MatchesRegex(const std::string& pattern) {
  return {{}, pattern, true};
}
// The argument goes through AsMatcher, as in the other composites below, so Not(5) means
// Not(Eq(5)).
template <typename M>
auto Not(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::NotMatcher<decltype(inner)>{{}, inner};
}
// Each argument is converted on its own, so values and matchers can be mixed. The type list and
// the initialiser expand the same pack, which keeps matchers and types in the same order.
template <typename... Ms>
auto AllOf(const Ms&... ms) {
  return internal::JunctionMatcher<true, decltype(internal::AsMatcher(ms))...>{
      {}, {internal::AsMatcher(ms)...}};
}
template <typename... Ms>
auto AnyOf(const Ms&... ms) {
  return internal::JunctionMatcher<false, decltype(internal::AsMatcher(ms))...>{
      {}, {internal::AsMatcher(ms)...}};
}
inline internal::IsEmptyMatcher IsEmpty() { return {}; }
template <typename M>
auto SizeIs(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::SizeIsMatcher<decltype(inner)>{{}, inner};
}
template <typename M>
auto Contains(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::ElementMatcher<decltype(inner), false>{{}, inner};
}
template <typename M>
auto Each(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::ElementMatcher<decltype(inner), true>{{}, inner};
}
// The number of arguments fixes the required number of elements at compile time. Literals become
// std::string matchers, so ElementsAre("a", StartsWith("b")) works on a vector of strings.
template <typename... Ms>
auto ElementsAre(const Ms&... ms) {
  return internal::ElementsAreMatcher<decltype(internal::AsMatcher(ms))...>{
      {}, {internal::AsMatcher(ms)...}};
}
template <typename... Ms>
auto UnorderedElementsAre(const Ms&... ms) {
  return internal::UnorderedElementsAreMatcher<decltype(internal::AsMatcher(ms))...>{
      {}, {internal::AsMatcher(ms)...}};
}
template <typename M>
auto Pointee(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::PointeeMatcher<decltype(inner)>{{}, inner};
}
inline internal::NullMatcher IsNull() { return {{}, true}; }
inline internal::NullMatcher NotNull() { return {{}, false}; }
inline internal::BoolMatcher IsTrue() { return {{}, true}; }
inline internal::BoolMatcher IsFalse() { return {{}, false}; }
template <typename Pred>
internal::TrulyMatcher<Pred> Truly(Pred pred) {
  return {{}, std::move(pred)};
}
template <typename KM, typename VM>
auto Pair(const KM& k, const VM& v) {
  auto first = internal::AsMatcher(k);
  auto second = internal::AsMatcher(v);
  return internal::PairMatcher<decltype(first), decltype(second)>{{}, first, second};
}
template <typename M>
auto Key(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::KeyMatcher<decltype(inner)>{{}, inner};
}
// The -1.0 selects the 4-ULP mode, and the last flag the precision at which the steps are counted.
inline internal::FloatingMatcher FloatEq(float v) { return {{}, v, -1.0, true}; }
inline internal::FloatingMatcher DoubleEq(double v) { return {{}, v, -1.0, false}; }
inline internal::FloatingMatcher NanSensitiveDoubleEq(double v) {
  return {{}, v, -1.0, false, true};
}
// max_abs_error should be zero or more, since the matcher reads a negative value as its 4-ULP
// mode.
inline internal::FloatingMatcher DoubleNear(double v, double max_abs_error) {
  return {{}, v, max_abs_error, false};
}
// Value, bound and difference are all handled in double, where floats are represented exactly;
// is_float has no effect while the bound is not negative.
inline internal::FloatingMatcher FloatNear(float v, float max_abs_error) {
  return {{}, v, max_abs_error, true};
}
template <typename M>
auto Optional(const M& m) {
  auto inner = internal::AsMatcher(m);
  return internal::OptionalMatcher<decltype(inner)>{{}, inner};
}

}  // namespace testing

// The checker object stands in the predicate-formatter's place, with the matcher stored inside, so
// only value is passed as the argument to be printed. A failure is recorded and the test goes on.
#define EXPECT_THAT(value, matcher) \
  EXPECT_PRED_FORMAT1(::testing::internal::MakeMatcherChecker(matcher), value)
// Same check, but a failure returns from the enclosing function, which therefore has to return
// void.
#define ASSERT_THAT(value, matcher) \
  ASSERT_PRED_FORMAT1(::testing::internal::MakeMatcherChecker(matcher), value)

// MATCHER(name, description) { return <bool about arg>; } and the forms
// with parameters. The body sees `arg`, `arg_type` and `result_listener`;
// an empty description is made from the name.
#define PRIMER_GMOCK_DESCRIBE_(name, description)                                            \
  void DescribeTo(std::ostream* os) const {                                                  \
    const std::string given = (description);                                                 \
    *os << (given.empty() ? ::testing::internal::DescriptionFromName(#name, false) : given); \
  }                                                                                          \
  void DescribeNegationTo(std::ostream* os) const {                                          \
    const std::string given = (description);                                                 \
    *os << (given.empty() ? ::testing::internal::DescriptionFromName(#name, true)            \
                          : "not (" + given + ")");                                          \
  }

// Ends in the header of MatchAndExplain, so the braces written after the macro become its body.
// The body is a template on arg_type, and must compile for each type it is applied to. Use it at
// namespace scope, since a local class cannot have member templates. The constant negation exists
// so that a description may mention it; it is false in both directions, and the negated text comes
// from the "not (...)" wrapping instead.
#define MATCHER(name, description)                                               \
  struct name##Matcher : ::testing::internal::MatcherTag {                       \
    [[maybe_unused]] static constexpr bool negation = false;                     \
    template <typename arg_type>                                                 \
    bool MatchAndExplain(const arg_type& arg,                                    \
                         ::testing::MatchResultListener* result_listener) const; \
    PRIMER_GMOCK_DESCRIBE_(name, description)                                    \
  };                                                                             \
  inline name##Matcher name() { return {}; }                                     \
  template <typename arg_type>                                                   \
  bool name##Matcher::MatchAndExplain(                                           \
      const arg_type& arg, [[maybe_unused]] ::testing::MatchResultListener* result_listener) const

// Both the body and the description can use the parameter by name, as it is a field, and its type
// as the name followed by _type. MATCHER_P(IsMultipleOf, n, "") called as IsMultipleOf(3) has
// n_type = int. The argument is taken by value, so a literal is stored as a const char* and not
// copied as text. The field is const, so such a matcher can be copied but not assigned.
#define MATCHER_P(name, p0, description)                                         \
  template <typename p0##_type>                                                  \
  struct name##MatcherP : ::testing::internal::MatcherTag {                      \
    [[maybe_unused]] static constexpr bool negation = false;                     \
    p0##_type const p0;                                                          \
    template <typename arg_type>                                                 \
    bool MatchAndExplain(const arg_type& arg,                                    \
                         ::testing::MatchResultListener* result_listener) const; \
    PRIMER_GMOCK_DESCRIBE_(name, description)                                    \
  };                                                                             \
  template <typename p0##_type>                                                  \
  name##MatcherP<p0##_type> name(p0##_type gmock_p0) {                           \
    return {{}, gmock_p0};                                                       \
  }                                                                              \
  template <typename p0##_type>                                                  \
  template <typename arg_type>                                                   \
  bool name##MatcherP<p0##_type>::MatchAndExplain(                               \
      const arg_type& arg, [[maybe_unused]] ::testing::MatchResultListener* result_listener) const

// Each parameter has its own deduced type, so the two need not agree. The P2 suffix keeps the
// struct apart from those of the other forms, so one matcher name can be defined with different
// numbers of parameters and the factory functions overload.
#define MATCHER_P2(name, p0, p1, description)                                          \
  template <typename p0##_type, typename p1##_type>                                    \
  struct name##MatcherP2 : ::testing::internal::MatcherTag {                           \
    [[maybe_unused]] static constexpr bool negation = false;                           \
    p0##_type const p0;                                                                \
    p1##_type const p1;                                                                \
    template <typename arg_type>                                                       \
    bool MatchAndExplain(const arg_type& arg,                                          \
                         ::testing::MatchResultListener* result_listener) const;       \
    PRIMER_GMOCK_DESCRIBE_(name, description)                                          \
  };                                                                                   \
  template <typename p0##_type, typename p1##_type>                                    \
  name##MatcherP2<p0##_type, p1##_type> name(p0##_type gmock_p0, p1##_type gmock_p1) { \
    return {{}, gmock_p0, gmock_p1};                                                   \
  }                                                                                    \
  template <typename p0##_type, typename p1##_type>                                    \
  template <typename arg_type>                                                         \
  bool name##MatcherP2<p0##_type, p1##_type>::MatchAndExplain(                         \
      const arg_type& arg, [[maybe_unused]] ::testing::MatchResultListener* result_listener) const

// The arguments fill the fields in declaration order, after the {} for the empty base, so the
// order of the fields must stay that of the factory's parameters. The two template headers on the
// last definition belong to the struct and to its member template, and cannot be merged.
#define MATCHER_P3(name, p0, p1, p2, description)                                               \
  template <typename p0##_type, typename p1##_type, typename p2##_type>                         \
  struct name##MatcherP3 : ::testing::internal::MatcherTag {                                    \
    [[maybe_unused]] static constexpr bool negation = false;                                    \
    p0##_type const p0;                                                                         \
    p1##_type const p1;                                                                         \
    p2##_type const p2;                                                                         \
    template <typename arg_type>                                                                \
    bool MatchAndExplain(const arg_type& arg,                                                   \
                         ::testing::MatchResultListener* result_listener) const;                \
    PRIMER_GMOCK_DESCRIBE_(name, description)                                                   \
  };                                                                                            \
  template <typename p0##_type, typename p1##_type, typename p2##_type>                         \
  name##MatcherP3<p0##_type, p1##_type, p2##_type> name(p0##_type gmock_p0, p1##_type gmock_p1, \
                                                        p2##_type gmock_p2) {                   \
    return {{}, gmock_p0, gmock_p1, gmock_p2};                                                  \
  }                                                                                             \
  template <typename p0##_type, typename p1##_type, typename p2##_type>                         \
  template <typename arg_type>                                                                  \
  bool name##MatcherP3<p0##_type, p1##_type, p2##_type>::MatchAndExplain(                       \
      const arg_type& arg, [[maybe_unused]] ::testing::MatchResultListener* result_listener) const
