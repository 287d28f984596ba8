// What the front end's files share: the registered tests, GoogleTest's
// flags as InitGoogleTest read them, and the running test's state.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runner/test.h"

namespace testing {

// Friend of the reflection classes: the front end fills them in.
struct TestInfoAccess {
  static TestInfo& make(const internal::TestSpec& spec);
  static void set_should_run(TestInfo& info, bool should_run) { info.should_run_ = should_run; }
  static void set_result(TestInfo& info, bool failed, bool fatal, bool skipped) {
    info.result_.failed_ = failed;
    info.result_.fatal_ = fatal;
    info.result_.skipped_ = skipped;
  }
  static TestSuite& suite(std::string_view name);
  static std::deque<TestSuite>& suites();
};

namespace internal {

// One registered test: what its macro gave, and its name as the runner
// shows it ("Suite.Name").
struct TestRecord {
  TestSpec spec;
  std::string full_name;
  TestInfo* info = nullptr;
};

// The registered tests in order of registration; deferred sources expanded
// on the first call. Stable addresses: the runner's table points into them.
std::deque<TestRecord>& all_tests();
void expand_deferred_tests();

// GoogleTest's flags, as read from the command line and the environment.
struct GtestFlags {
  std::string filter = "*";
  bool also_run_disabled = false;
  bool list_tests = false;
  bool shuffle = false;
  int random_seed = 0;
  int repeat = 1;
  bool brief = false;
  std::string color = "auto";
  std::string output;  // "xml:PATH" or "json:PATH"
  bool fail_fast = false;
  std::string death_test_style = "fast";  // or "threadsafe"
  // In a process started for one death test: the death test's index among
  // those of the test that --gtest_filter names.
  std::optional<int> internal_run_death_test;
};
GtestFlags& flags();

// Whether `name` passes a --gtest_filter value ("POS:POS-NEG:NEG").
bool matches_filter(const std::string& name, const std::string& filter);

// Runs one test: the runner's CaseFn for every test of the front end.
runner::TestResult run_test_case(const void* record);

// Runs one test on the calling thread, outside the runner: the test of a
// process started for one of its death tests.
void run_test_alone(const TestRecord& record);

// The index of the death test about to run among the running test's death
// tests (0 for its first), counted on each call.
int next_death_test_index();
// In a process started for one death test, that death test's index.
std::optional<int> death_test_to_run();

// Tears down what the tests set up in this process: the suites in reverse
// order of set-up, then the environments. Called once the run is over.
void tear_down_after_run();

// The running test's record, on its thread or as the only one running;
// null outside a test.
const TestRecord* current_record();
// The running test's own temporary directory, made on the first call.
std::string current_temp_dir();
bool current_skipped();
bool current_nonfatal();
// The checks that failed where no test could carry them (outside any test,
// or on a thread of no known test while several ran); they fail the run.
int stray_failures();
// Each failed check of `record`'s last run in this process, in full
// ("file:line\ntext"); none when this process did not run it.
std::optional<std::vector<std::string>> failures_of(const TestRecord& record);
void AddEnvironment(Environment* env);
void PushTrace(const char* file, int line, std::string message);
void PopTrace();

// Tells every listener an event.
template <typename Fn>
void notify_listeners(Fn&& fn) {
  for (TestEventListener* listener : UnitTest::GetInstance()->listeners().all()) fn(*listener);
}

}  // namespace internal
}  // namespace testing
