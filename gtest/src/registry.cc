// The registered tests, their filter, and GoogleTest's reflection API over
// them (UnitTest, TestSuite, TestInfo, the event listeners).
#include <algorithm>
#include <deque>
#include <memory>

#include "gtest/src/front_end.h"
#include "platform/file.h"
#include "platform/path.h"

namespace testing {

// The suite keeps a pointer to the info, and so does the record that RegisterTest fills. A deque
// holds them because emplace_back leaves earlier elements where they are; a vector would move them
// as it grows.
TestInfo& TestInfoAccess::make(const internal::TestSpec& spec) {
  static std::deque<TestInfo> infos;
  TestInfo& info = infos.emplace_back();
  info.suite_ = spec.suite;
  info.name_ = spec.name;
  info.type_param_ = spec.type_param;
  info.value_param_ = spec.value_param;
  info.file_ = spec.file;
  info.line_ = spec.line;
  suite(spec.suite).tests_.push_back(&info);
  return info;
}

std::deque<TestSuite>& TestInfoAccess::suites() {
  static std::deque<TestSuite> list;
  return list;
}

// Finds the suite by a linear search and makes it on a miss, so suites stand in the order their
// first test was registered and one name never has two entries.
TestSuite& TestInfoAccess::suite(std::string_view name) {
  for (TestSuite& s : suites()) {
    if (s.name_ == name) return s;
  }
  TestSuite& made = suites().emplace_back();
  made.name_ = std::string(name);
  return made;
}

namespace internal {

// A local static is built on first use, so tests can register during static initialisation
// whatever order the source files are initialised in. Records must keep their address: the
// runner's table points at them and views their full_name.
std::deque<TestRecord>& all_tests() {
  static std::deque<TestRecord> tests;
  return tests;
}

namespace {
std::vector<DeferredTests*>& deferred() {
  static std::vector<DeferredTests*> list;
  return list;
}
}  // namespace

void RegisterTest(TestSpec spec) {
  TestRecord& record = all_tests().emplace_back();
  // The full name must be built before spec is moved from on the next line; the info is then made
  // from the record's own copy.
  record.full_name = spec.suite + "." + spec.name;
  record.spec = std::move(spec);
  record.info = &TestInfoAccess::make(record.spec);
}

void RegisterDeferred(DeferredTests* source) { deferred().push_back(source); }

void expand_deferred_tests() {
  static bool expanded = false;
  if (expanded) return;
  // Set before the loop, so a call made from within Expand returns at once. A source registered
  // after the first call is not expanded.
  expanded = true;
  for (DeferredTests* source : deferred()) source->Expand();
}

namespace {

// Glob match with '*' and '?', as GoogleTest's filter patterns are.
bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  // The last '*' seen and the name position its match ends at. On a mismatch the '*' swallows one
  // more character and matching restarts after it: "*ab" against "aab" fails at the second 'a',
  // resumes at position 1 and then matches. Only the latest '*' needs retrying.
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up; the pattern matches only if nothing but '*' was left of it.
  return p == pattern.size();
}

bool matches_any(const std::string& name, std::string_view patterns) {
  while (true) {
    // Without a colon, find gives npos and substr takes all that is left, which makes this the
    // last pattern. An empty pattern matches only an empty name.
    const std::size_t colon = patterns.find(':');
    if (glob_match(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

}  // namespace

// The first '-' splits the filter: patterns before it select, all those after it exclude.
// "A.*:B.*-A.Slow" takes A.Fast and B.Slow but not A.Slow. A filter that starts with '-' selects
// from every test, while an empty one selects none, as a full name has at least its dot.
bool matches_filter(const std::string& name, const std::string& filter) {
  const std::size_t dash = filter.find('-');
  const std::string_view positive =
      dash == 0 ? std::string_view("*") : std::string_view(filter).substr(0, dash);
  if (!matches_any(name, positive)) return false;
  if (dash == std::string::npos) return true;
  return !matches_any(name, std::string_view(filter).substr(dash + 1));
}

}  // namespace internal

// True as well for a suite with no tests.
bool TestSuite::Passed() const {
  return std::none_of(tests_.begin(), tests_.end(),
                      [](const TestInfo* t) { return t->result()->Failed(); });
}

// The list owns its listeners, the default printer included, and deletes those still in it at the
// end. Append therefore takes ownership of a listener made with new.
TestEventListeners::TestEventListeners() : default_printer_(new EmptyTestEventListener) {
  listeners_.push_back(default_printer_);
}
TestEventListeners::~TestEventListeners() {
  for (TestEventListener* listener : listeners_) delete listener;
}
void TestEventListeners::Append(TestEventListener* listener) { listeners_.push_back(listener); }
// Hands ownership back to the caller, or returns null for a listener not in the list. The default
// printer's pointer is cleared with it, so it can't outlive an object the caller deletes.
TestEventListener* TestEventListeners::Release(TestEventListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return nullptr;
  listeners_.erase(it);
  if (listener == default_printer_) default_printer_ = nullptr;
  return listener;
}

UnitTest* UnitTest::GetInstance() {
  static UnitTest instance;
  return &instance;
}

// Null when no test is current.
const TestInfo* UnitTest::current_test_info() const {
  const internal::TestRecord* record = internal::current_record();
  return record ? record->info : nullptr;
}
const TestSuite* UnitTest::current_test_suite() const {
  const internal::TestRecord* record = internal::current_record();
  // The lookup finds an existing suite here, since registering the record made it.
  return record ? &TestInfoAccess::suite(record->spec.suite) : nullptr;
}
int UnitTest::random_seed() const { return internal::flags().random_seed; }
int UnitTest::total_test_suite_count() const {
  return static_cast<int>(TestInfoAccess::suites().size());
}
const TestSuite* UnitTest::GetTestSuite(int i) const {
  const auto& suites = TestInfoAccess::suites();
  return i >= 0 && static_cast<std::size_t>(i) < suites.size()
             ? &suites[static_cast<std::size_t>(i)]
             : nullptr;
}
int UnitTest::total_test_count() const { return static_cast<int>(internal::all_tests().size()); }
// RunAllTests sets should_run from the filter and the disabled names, so the count reflects the
// filter only after that step.
int UnitTest::test_to_run_count() const {
  return static_cast<int>(std::count_if(internal::all_tests().begin(), internal::all_tests().end(),
                                        [](const auto& r) { return r.info->should_run(); }));
}
namespace {
// Goes over every registered test, including those the filter left out, and applies the predicate
// to the result each one holds.
template <typename Pred>
int count_results(Pred pred) {
  return static_cast<int>(std::count_if(internal::all_tests().begin(), internal::all_tests().end(),
                                        [&](const auto& r) { return pred(*r.info->result()); }));
}
}  // namespace
int UnitTest::successful_test_count() const {
  return count_results([](const TestResult& r) { return r.Passed(); });
}
int UnitTest::failed_test_count() const {
  return count_results([](const TestResult& r) { return r.Failed(); });
}
int UnitTest::skipped_test_count() const {
  return count_results([](const TestResult& r) { return r.Skipped(); });
}
bool UnitTest::Passed() const { return failed_test_count() == 0; }
TestEventListeners& UnitTest::listeners() {
  static TestEventListeners list;
  return list;
}
const char* UnitTest::original_working_dir() const {
  // Resolved on the first call and kept, so the returned pointer stays valid and a later change of
  // directory doesn't alter it. Falls back to "." if the path can't be made absolute.
  static const std::string dir = [] {
    auto absolute = platform::make_absolute(".");
    return absolute.ok() ? absolute.value() : std::string(".");
  }();
  return dir.c_str();
}

}  // namespace testing
