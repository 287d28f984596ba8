// Tests as a team writes them: suites, fixtures, tables of cases and typed
// tests, in the runner's own style. Every test of a suite is named
// "suite::test" (a table's cases "suite::test/case", a typed test's types
// "suite::test<int>"), and the JUnit report files it under the suite.
//
//   RUNNER_SUITE_TEST(ini, parses_empty_input) {
//     RUNNER_EXPECT(parse("").sections.empty());
//   }
//
//   // A fixture is a class: its constructor sets up, its destructor tears
//   // down (on failure too); the body is a member of a class derived from it.
//   struct IniFile { IniFile(); ~IniFile(); std::string path; };
//   RUNNER_FIXTURE_TEST(ini, IniFile, reads_a_file) { RUNNER_EXPECT(!path.empty()); }
//
//   // One test per case, named by the case's `name` member (or its index).
//   struct Case { const char* name; const char* input; int sections; };
//   constexpr Case kCases[] = {{"empty", "", 0}, {"one section", "[a]", 1}};
//   RUNNER_TABLE_TEST(ini, counts_sections, kCases, c) {
//     RUNNER_EXPECT_EQ(parse(c.input).sections.size(), c.sections);
//   }
//
//   // One test per type: "num::zero_is_falsy<int>", "num::zero_is_falsy<double>".
//   RUNNER_TYPED_TEST(num, zero_is_falsy, T, int, double) { RUNNER_EXPECT(!T{}); }
//
// The checks are those of runner/checks.h (fatal) and runner/expect.h
// (non-fatal, floating point, exceptions, run-time skip).
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <deque>
#include <iterator>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include "runner/expect.h"
#include "runner/test.h"

namespace runner {
namespace detail {

// The name of T as the compiler spells it ("int", "std::vector<int>").
template <typename T>
std::string_view type_name() {
  const std::string_view signature = std::source_location::current().function_name();
  const std::size_t start = signature.find("T = ");
  if (start == std::string_view::npos) return "?";
  std::string_view name = signature.substr(start + 4);
  name = name.substr(0, std::min(name.find(';'), name.rfind(']')));
  return name;
}

// A readable name for a case: its `name` member, spaces as '_', or its index.
template <typename Case>
std::string case_name(const Case& item, std::size_t index) {
  if constexpr (requires { std::string_view(item.name); }) {
    std::string name(std::string_view(item.name));
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    if (!name.empty()) return name;
  }
  return std::to_string(index);
}

// The registrations a table or a typed test makes, one test each, named and
// kept for the life of the process.
class CaseRegistrations {
 public:
  CaseRegistrations() = default;
  CaseRegistrations(const CaseRegistrations&) = delete;
  CaseRegistrations& operator=(const CaseRegistrations&) = delete;

 protected:
  void add(std::string name, std::size_t suite_size, const char* file, unsigned line, CaseFn fn,
           const void* data) {
    const std::string& kept = names_.emplace_back(std::move(name));
    registrations_.emplace_back(kept.c_str(), suite_size, file, line, fn, data);
  }

 private:
  std::deque<std::string> names_;
  std::deque<Registration> registrations_;
};

class TableRegistration : public CaseRegistrations {
 public:
  template <typename Range, typename Case>
  TableRegistration(const char* suite, const char* name, const char* file, unsigned line,
                    const Range& cases, void (*body)(const Case&)) {
    std::size_t index = 0;
    for (const Case& item : cases) {
      Slot& slot = slots_.emplace_back(Slot{&item, reinterpret_cast<void (*)()>(body)});
      add(std::string(suite) + "::" + name + "/" + case_name(item, index++),
          std::string_view(suite).size(), file, line, &run<Case>, &slot);
    }
  }

 private:
  struct Slot {
    const void* item;
    void (*body)();  // a void (*)(const Case&)
  };
  template <typename Case>
  static TestResult run(const void* data) {
    const Slot& slot = *static_cast<const Slot*>(data);
    reinterpret_cast<void (*)(const Case&)>(slot.body)(*static_cast<const Case*>(slot.item));
    return std::nullopt;
  }
  std::deque<Slot> slots_;
};

template <typename... Ts>
class TypedRegistration : public CaseRegistrations {
 public:
  template <typename Maker>
  TypedRegistration(const char* suite, const char* name, const char* file, unsigned line,
                    Maker maker) {
    (add_type<Ts>(suite, name, file, line, maker.template operator()<Ts>()), ...);
  }

 private:
  template <typename T>
  void add_type(const char* suite, const char* name, const char* file, unsigned line,
                void (*fn)()) {
    fns_.push_back(fn);
    add(std::string(suite) + "::" + name + "<" + std::string(type_name<T>()) + ">",
        std::string_view(suite).size(), file, line, &run, &fns_.back());
  }
  static TestResult run(const void* data) {
    (*static_cast<void (*const*)()>(data))();
    return std::nullopt;
  }
  std::deque<void (*)()> fns_;
};

}  // namespace detail
}  // namespace runner

#define RUNNER_DETAIL_SUITE_NAME(suite, name) suite##_##name##_runner_suite_test

#define RUNNER_SUITE_TEST(suite, name)                                                     \
  static void RUNNER_DETAIL_SUITE_NAME(suite, name)();                                     \
  static const ::runner::detail::Registration suite##_##name##_runner_registration(        \
      #suite "::" #name, sizeof(#suite) - 1, ::runner::TestOptions{},                      \
      std::source_location::current().file_name(), std::source_location::current().line(), \
      std::source_location::current().column(),                                            \
      &::runner::detail::run_void_body<&RUNNER_DETAIL_SUITE_NAME(suite, name)>);           \
  static void RUNNER_DETAIL_SUITE_NAME(suite, name)()

#define RUNNER_FIXTURE_TEST(suite, fixture, name)    \
  namespace {                                        \
  struct suite##_##name##_runner_fixture : fixture { \
    void runner_body();                              \
  };                                                 \
  }                                                  \
  RUNNER_SUITE_TEST(suite, name) {                   \
    suite##_##name##_runner_fixture runner_fixture_; \
    runner_fixture_.runner_body();                   \
  }                                                  \
  void suite##_##name##_runner_fixture::runner_body()

#define RUNNER_TABLE_TEST(suite, name, cases, item)                                  \
  static void suite##_##name##_runner_case(                                          \
      const std::remove_cvref_t<decltype(*std::begin(cases))>& item);                \
  static const ::runner::detail::TableRegistration suite##_##name##_runner_table(    \
      #suite, #name, std::source_location::current().file_name(),                    \
      std::source_location::current().line(), cases, &suite##_##name##_runner_case); \
  static void suite##_##name##_runner_case(                                          \
      [[maybe_unused]] const std::remove_cvref_t<decltype(*std::begin(cases))>& item)

#define RUNNER_TYPED_TEST(suite, name, type_param, ...)                                        \
  template <typename type_param>                                                               \
  static void suite##_##name##_runner_typed();                                                 \
  static const ::runner::detail::TypedRegistration<__VA_ARGS__> suite##_##name##_runner_types( \
      #suite, #name, std::source_location::current().file_name(),                              \
      std::source_location::current().line(), []<typename runner_type_>() -> void (*)() {      \
        return &suite##_##name##_runner_typed<runner_type_>;                                   \
      });                                                                                      \
  template <typename type_param>                                                               \
  static void suite##_##name##_runner_typed()
