// Value-parameterised tests: TEST_P, INSTANTIATE_TEST_SUITE_P and the
// generators Values, ValuesIn, Range, Bool and Combine. A suite's patterns
// and instantiations may come in any order and from several files; they
// become tests named "Prefix/Suite.Name/Index" when RUN_ALL_TESTS expands
// them.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace testing {

// Collects test patterns and value lists during static initialisation, then multiplies them into
// ordinary tests when Expand runs. The generator functions return holders (ValueArray, ValueList,
// CartesianProduct) that keep the values as written and convert to a ParamGenerator of the
// fixture's ParamType when an instantiation is added. TEST_P and INSTANTIATE_TEST_SUITE_P both
// reach the one ParamSuite of their fixture, which is why their order does not matter. Expand
// hands RegisterTest a factory that sets CurrentParam before it builds the test, and GetParam
// reads it back on the same thread.
template <typename T>
class WithParamInterface {
 public:
  using ParamType = T;
  virtual ~WithParamInterface() = default;
  // The running test's parameter. Each test runs on one thread, so the
  // parameter is the one its maker set on that thread.
  static const ParamType& GetParam() { return *CurrentParam(); }
  // Returns the slot by reference so that the factory made in ParamSuite::Expand can assign it.
  // The slot is null on a thread where no such factory has run, and GetParam must not be called
  // there.
  static const ParamType*& CurrentParam() {
    static thread_local const ParamType* param = nullptr;
    return param;
  }
};

// A fixture that already derives from Test through another class can add WithParamInterface alone,
// which keeps Test from being inherited twice.
template <typename T>
class TestWithParam : public Test, public WithParamInterface<T> {};

// What a name generator is given.
template <typename T>
struct TestParamInfo {
  TestParamInfo(const T& a_param, std::size_t an_index) : param(a_param), index(an_index) {}
  T param;
  std::size_t index;
};

// The generator that names each instance by its printed parameter.
struct PrintToStringParamName {
  template <typename T>
  std::string operator()(const TestParamInfo<T>& info) const {
    // An int parameter 3 gives "Suite.Name/3". Two values that print alike give two tests the same
    // name.
    return PrintToString(info.param);
  }
};

namespace internal {

// Every generator is materialised: a list of the parameter values.
template <typename T>
class ParamGenerator {
 public:
  ParamGenerator() = default;
  explicit ParamGenerator(std::vector<T> values) : values_(std::move(values)) {}
  const std::vector<T>& values() const { return values_; }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::vector<T> values_;
};

// Values(a, b, c): converts to a generator of any type the values convert to.
template <typename... Ts>
class ValueArray {
 public:
  // Arguments are held with their own types: a string literal is stored as a const char* and
  // becomes a std::string when the conversion below asks for one.
  explicit ValueArray(Ts... values) : values_(std::move(values)...) {}
  template <typename T>
  operator ParamGenerator<T>() const {  // NOLINT: converts implicitly, as documented
    return ParamGenerator<T>(Make<T>(std::index_sequence_for<Ts...>{}));
  }

 private:
  template <typename T, std::size_t... I>
  std::vector<T> Make(std::index_sequence<I...>) const {
    // The cast is needed inside braces, where an implicit narrowing such as int to short would not
    // compile.
    return std::vector<T>{static_cast<T>(std::get<I>(values_))...};
  }
  std::tuple<Ts...> values_;
};

template <typename E>
class ValueList {
 public:
  explicit ValueList(std::vector<E> values) : values_(std::move(values)) {}
  template <typename T>
  operator ParamGenerator<T>() const {  // NOLINT
    std::vector<T> out;
    out.reserve(values_.size());
    for (const E& value : values_) out.push_back(static_cast<T>(value));
    return ParamGenerator<T>(std::move(out));
  }
  const std::vector<E>& values() const { return values_; }

 private:
  std::vector<E> values_;
};

// Keeps the generators unconverted, since the element types come from the target tuple: for
// std::tuple<int, std::string> the first becomes a ParamGenerator<int> and the second a
// ParamGenerator<std::string>.
template <typename... Gs>
class CartesianProduct {
 public:
  explicit CartesianProduct(Gs... generators) : generators_(std::move(generators)...) {}
  template <typename... Ts>
  operator ParamGenerator<std::tuple<Ts...>>() const {  // NOLINT
    static_assert(sizeof...(Ts) == sizeof...(Gs), "Combine: one generator per tuple element");
    return Build<Ts...>(std::index_sequence_for<Ts...>{});
  }

 private:
  // Every combination, the last generator's values changing fastest.
  template <typename... Ts, std::size_t... I>
  ParamGenerator<std::tuple<Ts...>> Build(std::index_sequence<I...>) const {
    const std::tuple<ParamGenerator<Ts>...> parts{
        static_cast<ParamGenerator<Ts>>(std::get<I>(generators_))...};
    const std::size_t sizes[] = {std::get<I>(parts).values().size()...};
    std::vector<std::tuple<Ts...>> out;
    // One empty factor makes the whole product empty. Leaving here also keeps the loop below from
    // reading element 0 of an empty list, since it emits a tuple before it tests for the end.
    for (std::size_t size : sizes) {
      if (size == 0) return ParamGenerator<std::tuple<Ts...>>{};
    }
    // Counts like an odometer with one wheel per generator. For sizes 2 and 3 the indices run 00,
    // 01, 02, 10, 11, 12, which gives 6 tuples.
    std::size_t index[sizeof...(Ts)] = {};
    for (;;) {
      out.emplace_back(std::get<I>(parts).values()[index[I]]...);
      bool done = true;
      // A wheel that reaches its size goes back to 0 and carries to its left neighbour. From 02
      // that gives 10; from 12 both wheels wrap, done stays true and the outer loop ends.
      for (std::size_t k = sizeof...(Ts); k-- > 0;) {
        if (++index[k] < sizes[k]) {
          done = false;
          break;
        }
        index[k] = 0;
      }
      if (done) break;
    }
    return ParamGenerator<std::tuple<Ts...>>(std::move(out));
  }
  std::tuple<Gs...> generators_;
};

// One parameterised suite: the TEST_P patterns and the instantiations of
// one fixture, expanded at RUN_ALL_TESTS.
template <typename Fixture>
class ParamSuite : public DeferredTests {
 public:
  using ParamType = typename Fixture::ParamType;
  using Maker = Test* (*)();
  using NameFn = std::function<std::string(const TestParamInfo<ParamType>&)>;

  static ParamSuite& Instance(const char* suite) {
    // Built and registered on the first call for this Fixture; later calls return the same object
    // and ignore their suite argument. A function-local static works whichever static initialiser,
    // pattern or instantiation, gets here first.
    static ParamSuite* suite_list = [&] {
      auto* made = new ParamSuite(suite);
      RegisterDeferred(made);
      return made;
    }();
    return *suite_list;
  }

  void AddPattern(const char* name, const char* file, int line, Maker maker, SuiteHooks hooks) {
    patterns_.push_back(Pattern{name, file, line, maker, hooks});
  }
  void AddInstantiation(const char* prefix, ParamGenerator<ParamType> generator, NameFn name,
                        const char* file, int line) {
    instantiations_.push_back(
        Instantiation{prefix, std::move(generator), std::move(name), file, line});
  }

  // Registers instantiations times patterns times values: 2 instantiations of 3 values over 2
  // patterns give 12 tests. Patterns without an instantiation register nothing. A second call
  // would register everything again.
  void Expand() override {
    for (const Instantiation& inst : instantiations_) {
      // Prefix "Small" and suite "Sizes" give "Small/Sizes"; an empty prefix leaves no leading
      // slash.
      const std::string suite =
          inst.prefix[0] == '\0' ? suite_ : std::string(inst.prefix) + "/" + suite_;
      for (const Pattern& pattern : patterns_) {
        std::size_t index = 0;
        for (const ParamType& value : inst.generator.values()) {
          std::string instance =
              inst.name ? inst.name(TestParamInfo<ParamType>(value, index)) : std::to_string(index);
          TestSpec spec;
          spec.suite = suite;
          spec.name = std::string(pattern.name) + "/" + instance;
          spec.value_param = PrintToString(value);
          spec.file = pattern.file;
          spec.line = pattern.line;
          spec.set_up_suite = pattern.hooks.set_up;
          spec.tear_down_suite = pattern.hooks.tear_down;
          const ParamType* param = &value;
          Maker maker = pattern.maker;
          // The parameter is set before construction, so that the fixture's constructor can
          // already call GetParam.
          spec.factory = [param, maker] {
            WithParamInterface<ParamType>::CurrentParam() = param;
            return maker();
          };
          RegisterTest(std::move(spec));
          ++index;
        }
      }
    }
  }

 private:
  explicit ParamSuite(const char* suite) : suite_(suite) {}
  struct Pattern {
    const char* name;
    const char* file;
    int line;
    Maker maker;
    SuiteHooks hooks;
  };
  struct Instantiation {
    const char* prefix;
    ParamGenerator<ParamType> generator;
    NameFn name;
    const char* file;
    int line;
  };
  std::string suite_;
  std::vector<Pattern> patterns_;
  std::vector<Instantiation> instantiations_;
};

// Called from the static initialiser of a TEST_P class. The lambda captures nothing, which lets it
// convert to the plain function pointer Maker.
template <typename Fixture, typename TestClass>
bool AddParamPattern(const char* suite, const char* name, const char* file, int line) {
  ParamSuite<Fixture>::Instance(suite).AddPattern(
      name, file, line, [] { return static_cast<Test*>(new TestClass); },
      TestClass::primer_hooks_());
  return true;
}

// The null name becomes an empty NameFn, and Expand then falls back to the index. The cast to the
// fixture's ParamType is where Values or Combine turn into a concrete list.
template <typename Fixture, typename Generator>
bool AddParamInstantiation(const char* prefix, const char* suite, const char* file, int line,
                           const Generator& generator) {
  ParamSuite<Fixture>::Instance(suite).AddInstantiation(
      prefix, static_cast<ParamGenerator<typename Fixture::ParamType>>(generator), nullptr, file,
      line);
  return true;
}
// Wraps a copy of the caller's name generator, so a function, functor or lambda will do if its
// result converts to std::string.
template <typename Fixture, typename Generator, typename NameGenerator>
bool AddParamInstantiation(const char* prefix, const char* suite, const char* file, int line,
                           const Generator& generator, NameGenerator name) {
  ParamSuite<Fixture>::Instance(suite).AddInstantiation(
      prefix, static_cast<ParamGenerator<typename Fixture::ParamType>>(generator),
      [name](const TestParamInfo<typename Fixture::ParamType>& info) {
        return std::string(name(info));
      },
      file, line);
  return true;
}

}  // namespace internal

template <typename... Ts>
internal::ValueArray<Ts...> Values(Ts... values) {
  return internal::ValueArray<Ts...>(std::move(values)...);
}

template <typename Iterator>
auto ValuesIn(Iterator begin, Iterator end) {
  using E = typename std::iterator_traits<Iterator>::value_type;
  return internal::ValueList<E>(std::vector<E>(begin, end));
}
template <typename T, std::size_t N>
auto ValuesIn(const T (&array)[N]) {
  return ValuesIn(array, array + N);
}
template <typename Container>
auto ValuesIn(const Container& container) {
  return ValuesIn(std::begin(container), std::end(container));
}

// The range is half-open: Range(1, 10, 3) gives 1, 4, 7, and a begin not below end gives an empty
// list. The step has to raise the value in type T after the cast, or the loop does not end.
template <typename T, typename Increment>
internal::ValueList<T> Range(T begin, T end, Increment step) {
  std::vector<T> values;
  for (T value = begin; value < end; value = static_cast<T>(value + step)) values.push_back(value);
  return internal::ValueList<T>(std::move(values));
}
template <typename T>
internal::ValueList<T> Range(T begin, T end) {
  return Range(begin, end, 1);
}

inline internal::ValueArray<bool, bool> Bool() { return Values(false, true); }

template <typename... Gs>
internal::CartesianProduct<Gs...> Combine(const Gs&... generators) {
  return internal::CartesianProduct<Gs...>(generators...);
}

}  // namespace testing

// PRIMER_GTEST_HOOKS_ opens a public section, so the constructor after it is reachable from
// AddParamPattern. The macro ends in the head of TestBody, and the user's braces become its body.
#define TEST_P(suite, name)                                                          \
  class PRIMER_GTEST_CLASS_(suite, name) : public suite {                            \
    PRIMER_GTEST_HOOKS_(suite)                                                       \
    PRIMER_GTEST_CLASS_(suite, name)() = default;                                    \
                                                                                     \
   private:                                                                          \
    void TestBody() override;                                                        \
    static const bool primer_registered_;                                            \
  };                                                                                 \
  const bool PRIMER_GTEST_CLASS_(suite, name)::primer_registered_ =                  \
      ::testing::internal::AddParamPattern<suite, PRIMER_GTEST_CLASS_(suite, name)>( \
          #suite, #name, __FILE__, __LINE__);                                        \
  void PRIMER_GTEST_CLASS_(suite, name)::TestBody()

// The variable's name joins prefix and suite, so a pair can appear once per file. The variadic
// part takes the generator and an optional name generator.
#define INSTANTIATE_TEST_SUITE_P(prefix, suite, ...)                                         \
  static const bool primer_gtest_##prefix##_##suite##_instantiated_ =                        \
      ::testing::internal::AddParamInstantiation<suite>(#prefix, #suite, __FILE__, __LINE__, \
                                                        __VA_ARGS__)
#define INSTANTIATE_TEST_CASE_P INSTANTIATE_TEST_SUITE_P
