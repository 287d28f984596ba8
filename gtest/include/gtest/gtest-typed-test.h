// Typed tests: TYPED_TEST_SUITE with TYPED_TEST, one test per type, named
// "Suite/Index.Name"; and the type-parameterised TYPED_TEST_SUITE_P,
// TYPED_TEST_P, REGISTER_TYPED_TEST_SUITE_P and
// INSTANTIATE_TYPED_TEST_SUITE_P, named "Prefix/Suite/Index.Name".
#pragma once

#include <string>
#include <vector>

namespace testing {

// Turns one test template and a list of types into one registered test per type. The lists travel
// as the empty tags Types and Templates, passed as null pointers from which the registration
// functions deduce the packs. TYPED_TEST registers during static initialisation, using the types
// and names that TYPED_TEST_SUITE left in aliases. The pattern form splits this up: TYPED_TEST_P
// defines a template, REGISTER_TYPED_TEST_SUITE_P lists the templates, and
// INSTANTIATE_TYPED_TEST_SUITE_P supplies types and registers.
template <typename... Ts>
struct Types {};

namespace internal {

// Lets a macro take a single type or a Types list: TypeList<int>::type is Types<int>, while the
// specialisation below passes Types<int, char> through unwrapped.
template <typename T>
struct TypeList {
  using type = Types<T>;
};
template <typename... Ts>
struct TypeList<Types<Ts...>> {
  using type = Types<Ts...>;
};

template <template <typename> class... Tests>
struct Templates {};

// The name of T as the compiler spells it, without RTTI.
std::string TypeNameFromSignature(const char* signature);
template <typename T>
const char* TypeSignature() {
  return __PRETTY_FUNCTION__;
}
template <typename T>
std::string TypeName() {
  return TypeNameFromSignature(TypeSignature<T>());
}

struct DefaultTypeNames {
  template <typename T>
  static std::string GetName(int index) {
    return std::to_string(index);
  }
};
// The primary template serves the empty argument list that a macro passes when no name generator
// is given; a single argument selects that class instead.
template <typename... Names>
struct NameGeneratorSelect {
  using type = DefaultTypeNames;
};
template <typename Names>
struct NameGeneratorSelect<Names> {
  using type = Names;
};

// The names in REGISTER_TYPED_TEST_SUITE_P's list ("A, B, C").
std::vector<std::string> SplitTestNames(const char* list);

template <template <typename> class TestClass, typename T>
void RegisterTypedInstance(std::string suite, std::string name, const char* file, int line) {
  TestSpec spec;
  spec.suite = std::move(suite);
  spec.name = std::move(name);
  spec.type_param = TypeName<T>();
  spec.file = file;
  spec.line = line;
  // Asked of TestClass<T>, so a type gets the hooks of its own fixture instantiation.
  const SuiteHooks hooks = TestClass<T>::primer_hooks_();
  spec.set_up_suite = hooks.set_up;
  spec.tear_down_suite = hooks.tear_down;
  spec.factory = [] { return static_cast<Test*>(new TestClass<T>); };
  RegisterTest(std::move(spec));
}

// Prefix "My", suite "Foo" and id "0" give "My/Foo/0"; TYPED_TEST passes an empty prefix and gets
// "Foo/0".
inline std::string TypedSuiteName(const char* prefix, const char* suite, const std::string& id) {
  std::string name = prefix[0] == '\0' ? std::string() : std::string(prefix) + "/";
  return name + suite + "/" + id;
}

template <template <typename> class TestClass, typename Names, typename... Ts>
bool RegisterTypedTest(const char* prefix, const char* suite, const std::string& name,
                       const char* file, int line, Types<Ts...>*) {
  // The comma fold runs left to right, so index counts the types in list order. The pointer
  // argument serves to deduce Ts and is not read.
  int index = 0;
  ((RegisterTypedInstance<TestClass, Ts>(
        TypedSuiteName(prefix, suite, Names::template GetName<Ts>(index)), name, file, line),
    ++index),
   ...);
  return true;
}

template <typename Names, template <typename> class... Tests, typename TypeSet>
bool RegisterTypedPatterns(const char* prefix, const char* suite, const char* names,
                           const char* file, int line, Templates<Tests...>*, TypeSet* types) {
  // The text and the Tests pack come from the same macro arguments, so position i in one names
  // position i in the other.
  const std::vector<std::string> split = SplitTestNames(names);
  std::size_t i = 0;
  ((RegisterTypedTest<Tests, Names>(prefix, suite, i < split.size() ? split[i] : "?", file, line,
                                    types),
    ++i),
   ...);
  return true;
}

}  // namespace internal
}  // namespace testing

// Must come before the suite's TYPED_TESTs, which look these aliases up by name. Several types
// need an alias of their own first, because the comma in Types<int, char> would split the macro
// argument.
#define TYPED_TEST_SUITE(suite, types, ...)                                         \
  using primer_gtest_types_##suite##_ = ::testing::internal::TypeList<types>::type; \
  using primer_gtest_names_##suite##_ = ::testing::internal::NameGeneratorSelect<__VA_ARGS__>::type
#define TYPED_TEST_CASE TYPED_TEST_SUITE

// The class template of one typed test, whose body sees TypeParam and
// TestFixture.
#define PRIMER_GTEST_TYPED_CLASS_(suite, class_name)  \
  template <typename gtest_TypeParam_>                \
  class class_name : public suite<gtest_TypeParam_> { \
    PRIMER_GTEST_HOOKS_(suite<gtest_TypeParam_>)      \
                                                      \
   private:                                           \
    using TestFixture = suite<gtest_TypeParam_>;      \
    using TypeParam = gtest_TypeParam_;               \
    void TestBody() override;                         \
  }

#define TYPED_TEST(suite, name)                                                \
  PRIMER_GTEST_TYPED_CLASS_(suite, PRIMER_GTEST_CLASS_(suite, name));          \
  static const bool primer_gtest_##suite##_##name##_registered_ =              \
      ::testing::internal::RegisterTypedTest<PRIMER_GTEST_CLASS_(suite, name), \
                                             primer_gtest_names_##suite##_>(   \
          "", #suite, #name, __FILE__, __LINE__,                               \
          static_cast<primer_gtest_types_##suite##_*>(nullptr));               \
  template <typename gtest_TypeParam_>                                         \
  void PRIMER_GTEST_CLASS_(suite, name)<gtest_TypeParam_>::TestBody()

#define TYPED_TEST_SUITE_P(suite) \
  namespace primer_gtest_suite_##suite##_ {}
#define TYPED_TEST_CASE_P TYPED_TEST_SUITE_P

// Defines the class but registers nothing. The class carries the bare test name, which
// REGISTER_TYPED_TEST_SUITE_P refers to, and the namespace keeps equal names of different suites
// apart.
#define TYPED_TEST_P(suite, name)           \
  namespace primer_gtest_suite_##suite##_ { \
    PRIMER_GTEST_TYPED_CLASS_(suite, name); \
  }                                         \
  template <typename gtest_TypeParam_>      \
  void primer_gtest_suite_##suite##_::name<gtest_TypeParam_>::TestBody()

// Goes after the patterns it lists, since their names are looked up as templates in the suite's
// namespace. A pattern left out of the list is not registered.
#define REGISTER_TYPED_TEST_SUITE_P(suite, ...)                        \
  namespace primer_gtest_suite_##suite##_ {                            \
    using primer_tests_ = ::testing::internal::Templates<__VA_ARGS__>; \
  }                                                                    \
  static const char* const primer_gtest_registered_##suite##_ [[maybe_unused]] = #__VA_ARGS__
#define REGISTER_TYPED_TEST_CASE_P REGISTER_TYPED_TEST_SUITE_P

// Needs REGISTER_TYPED_TEST_SUITE_P ahead of it, as it reads both the Templates alias and the name
// text.
#define INSTANTIATE_TYPED_TEST_SUITE_P(prefix, suite, types, ...)                  \
  static const bool primer_gtest_##prefix##_##suite##_typed_ =                     \
      ::testing::internal::RegisterTypedPatterns<                                  \
          ::testing::internal::NameGeneratorSelect<__VA_ARGS__>::type>(            \
          #prefix, #suite, primer_gtest_registered_##suite##_, __FILE__, __LINE__, \
          static_cast<primer_gtest_suite_##suite##_::primer_tests_*>(nullptr),     \
          static_cast<::testing::internal::TypeList<types>::type*>(nullptr))
#define INSTANTIATE_TYPED_TEST_CASE_P INSTANTIATE_TYPED_TEST_SUITE_P
