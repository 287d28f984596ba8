// Test descriptors, the test table and the runner's entry point.
//
// A test table is a constant list of `TestDescriptor`s in ascending byte order
// of name. Tables are usually built by registration:
//
//   RUNNER_TEST(parses_empty_input) { RUNNER_ASSERT(parse("").empty()); }
//   RUNNER_TEST_WITH(slow_case, {.ignored = true, .ignore_message = "slow"}) {...}
//
// and handed to the runner from `main`:
//
//   int main(int argc, char** argv) {
//     return runner::test_main(argc, argv, runner::registered_tests());
//   }
//
// The runner parses the command line, selects, runs and reports, and returns
// the process's exit status (0, or 101 when anything failed).
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runner {

// What the test function hands back: nothing on success, or a failure message.
using TestResult = std::optional<std::string>;
using TestFn = TestResult (*)();
// A test that needs data of its own (a case of a table, a test that a front
// end registered at run time): called with the descriptor's `case_data`.
using CaseFn = TestResult (*)(const void* case_data);

// Benchmarks take a handle; the runner calls `iter` with the code to time.
class Bencher;
using BenchFn = void (*)(Bencher&);

enum class TestKind { kUnit, kIntegration, kDocTest, kUnknown };

enum class ShouldFail {
  kNo,           // a failure is a failure
  kYes,          // passes only if the test fails
  kYesWithText,  // passes only if it fails with a text payload holding `expected_text`
};

// Optional markers of a test, for designated initialisers in RUNNER_TEST_WITH.
struct TestOptions {
  bool ignored = false;
  const char* ignore_message = nullptr;  // null: none
  ShouldFail should_fail = ShouldFail::kNo;
  const char* expected_text = nullptr;  // with kYesWithText
  TestKind kind = TestKind::kUnit;
};

// One entry of a test table. Constant data, never freed.
struct TestDescriptor {
  std::string_view name;
  // The suite the test belongs to, or empty: then `name` is the suite, a
  // separator ("." or "::") and the test's own name, and the JUnit report
  // files the test under the suite instead of under its kind.
  std::string_view suite;
  bool ignored = false;
  std::optional<std::string_view> ignore_message;
  std::string_view source_file;  // relative to the project root, platform separator
  std::uint32_t start_line = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_line = 0;
  std::uint32_t end_col = 0;
  ShouldFail should_fail = ShouldFail::kNo;
  std::string_view expected_text;  // with ShouldFail::kYesWithText
  TestKind kind = TestKind::kUnit;
  TestFn test_fn = nullptr;  // exactly one of test_fn, case_fn and bench_fn is set
  BenchFn bench_fn = nullptr;
  CaseFn case_fn = nullptr;  // called with case_data, which outlives the run
  const void* case_data = nullptr;

  bool is_benchmark() const { return bench_fn != nullptr; }
};

// The registered tests, sorted by name, gathered on the first call. Two
// registrations of one name abort the program with a message naming it. In
// a test's own process started anew (TEST_RUNNER_ISOLATION=process) only the
// test that process runs, or none when no test has its name: the runner that
// started it has gathered and checked the whole table.
std::span<const TestDescriptor> registered_tests();

// The result check of a body that returns a termination code: 0 is success,
// anything else the failure message "the test returned a termination value
// with a non-zero status code (N) which indicates a failure".
TestResult termination_result(std::int32_t code);

// The exit status of a run that failed, or could not run at all (a bad
// argument or setting, a report that could not be written).
inline constexpr int kFailureExitStatus = 101;

// Runs the test executable: command line, selection, dispatch, report.
// Returns the exit status for `main` to return: 0, or kFailureExitStatus.
// Never throws.
int test_main(int argc, char** argv, std::span<const TestDescriptor> table);

// Adds `fn` to what the runner calls, on its own thread and last added first,
// just before it ends the process while tests still run on their threads
// (after a failure with fail fast, or a stop). Those tests never finish. A
// table whose tests share something they put right only as they end (a lock
// held around a temporary directory, say) can wait here until the one inside
// has put it right, and keep the others from starting. Add before test_main.
void on_abandoned_exit(void (*fn)() noexcept);

namespace detail {
// One test as the macros register it: a record where the macro defines it
// (static storage), linked to the registration before it. Registering
// allocates nothing and touches only this record, so a process pays little
// at start-up for the tests it does not run (each test's own process, with
// TEST_RUNNER_ISOLATION=process, starts with the whole table).
class Registration {
 public:
  // Adds one test; `name_column` is the 1-based column of the name. Every
  // pointer must outlive the process (the macros pass literals).
  Registration(const char* name, const TestOptions& options, const char* file, unsigned line,
               unsigned name_column, TestFn fn);
  Registration(const char* name, const TestOptions& options, const char* file, unsigned line,
               unsigned name_column, BenchFn fn);
  // A test of a suite: `name` starts with the suite's `suite_size` bytes,
  // then "::". With `case_fn`, the test is called with `case_data` (a case
  // of a table, one type of a typed test).
  Registration(const char* name, std::size_t suite_size, const TestOptions& options,
               const char* file, unsigned line, unsigned name_column, TestFn fn);
  Registration(const char* name, std::size_t suite_size, const char* file, unsigned line,
               CaseFn case_fn, const void* case_data);
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  // The test's descriptor, its source file with the platform's separator in
  // `source_file` (which must outlive the descriptor).
  TestDescriptor descriptor(std::string_view source_file) const;
  std::string_view name() const { return name_; }
  const char* file() const { return file_; }
  // The registration made before this one; null for the first.
  const Registration* previous() const { return previous_; }

 private:
  // Packed small: a table's registrations are all touched at start-up.
  const char* name_;
  const char* file_;
  const char* ignore_message_;  // null: none
  const char* expected_text_;   // null: none
  union {
    TestFn test;
    BenchFn bench;
    CaseFn case_fn;
  } fn_;
  const void* case_data_ = nullptr;
  const Registration* previous_;
  std::uint32_t line_;
  std::uint32_t name_column_;
  bool is_benchmark_;
  bool is_case_ = false;
  std::uint16_t suite_size_ = 0;
  bool ignored_;
  std::uint8_t should_fail_;  // a ShouldFail
  std::uint8_t kind_;         // a TestKind
};

// Tells the registry, before the first call of registered_tests(), that this
// process runs the one test named `name`: that call then gathers only that
// test. Called as a test's own process starts (TEST_RUNNER_ISOLATION=
// process), during static initialisation, by the code that knows it is one.
void gather_only(std::string name);

template <void (*Body)()>
TestResult run_void_body() {
  Body();
  return termination_result(0);
}
template <int (*Body)()>
TestResult run_int_body() {
  return termination_result(Body());
}
}  // namespace detail

}  // namespace runner

#include <source_location>

// The column of the macro's expansion plus the macro's own "NAME(" gives the
// column where the test's name stands in the source.
#define RUNNER_DETAIL_REGISTER(name, options, macro_len, fn)              \
  static const ::runner::detail::Registration name##_runner_registration( \
      #name, options, std::source_location::current().file_name(),        \
      std::source_location::current().line(),                             \
      std::source_location::current().column() + (macro_len), fn)

// A test whose body returns nothing; a failed check inside it fails the test.
#define RUNNER_TEST(name) RUNNER_TEST_IMPL(name, ::runner::TestOptions{}, sizeof("RUNNER_TEST"))
#define RUNNER_TEST_WITH(name, ...) \
  RUNNER_TEST_IMPL(name, (::runner::TestOptions __VA_ARGS__), sizeof("RUNNER_TEST_WITH"))
#define RUNNER_TEST_IMPL(name, options, macro_len)                                           \
  static void name();                                                                        \
  RUNNER_DETAIL_REGISTER(name, options, macro_len, &::runner::detail::run_void_body<&name>); \
  static void name()

// A test whose body returns a TestResult: a returned message fails the test.
#define RUNNER_TEST_RESULT(name) \
  RUNNER_TEST_RESULT_IMPL(name, ::runner::TestOptions{}, sizeof("RUNNER_TEST_RESULT"))
#define RUNNER_TEST_RESULT_WITH(name, ...)                           \
  RUNNER_TEST_RESULT_IMPL(name, (::runner::TestOptions __VA_ARGS__), \
                          sizeof("RUNNER_TEST_RESULT_WITH"))
#define RUNNER_TEST_RESULT_IMPL(name, options, macro_len)  \
  static ::runner::TestResult name();                      \
  RUNNER_DETAIL_REGISTER(name, options, macro_len, &name); \
  static ::runner::TestResult name()

// A benchmark: the body receives the runner's Bencher.
#define RUNNER_BENCH(name)                                                              \
  static void name(::runner::Bencher&);                                                 \
  RUNNER_DETAIL_REGISTER(name, ::runner::TestOptions{}, sizeof("RUNNER_BENCH"), &name); \
  static void name(::runner::Bencher& bencher [[maybe_unused]])
