// Registration of tests at start-up, and the sorted table they form.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/path.h"
#include "runner/test.h"

namespace runner {
namespace {

// The last registration and how many there are. Constant-initialised, so
// they are right before the first registration of any translation unit runs.
constinit const detail::Registration* g_last = nullptr;
constinit std::size_t g_count = 0;
// The one test this process runs, when it is a test's own process.
constinit std::optional<std::string> g_only;

// The build records paths with "/"; the table shows them with the platform's
// separator. The converted texts live as long as the process, one for each
// run of registrations from one file.
std::string_view native_path(const char* file) {
  if (!platform::kIsWindows) return file;
  static std::deque<std::pair<const char*, std::string>> paths;
  if (paths.empty() || paths.back().first != file) {
    paths.emplace_back(file, platform::to_native_separators(file));
  }
  return paths.back().second;
}

bool by_name(const TestDescriptor& a, const TestDescriptor& b) { return a.name < b.name; }

std::vector<TestDescriptor> gather_all() {
  std::vector<TestDescriptor> tests;
  tests.reserve(g_count);
  for (const detail::Registration* r = g_last; r != nullptr; r = r->previous()) {
    tests.push_back(r->descriptor(native_path(r->file())));
  }
  // The list runs from the last registration back. Tables registered in
  // name order (one file, or files in order) then need only turning round.
  std::reverse(tests.begin(), tests.end());
  if (!std::is_sorted(tests.begin(), tests.end(), by_name)) {
    std::sort(tests.begin(), tests.end(), by_name);
  }
  for (std::size_t i = 1; i < tests.size(); ++i) {
    if (tests[i].name == tests[i - 1].name) {
      std::fprintf(stderr, "duplicate test name: %.*s\n", static_cast<int>(tests[i].name.size()),
                   tests[i].name.data());
      std::abort();
    }
  }
  return tests;
}

// A test's own process runs one test: the rest of the table would only cost
// it time at every start.
std::vector<TestDescriptor> gather() {
  if (!g_only) return gather_all();
  std::vector<TestDescriptor> tests;
  for (const detail::Registration* r = g_last; r != nullptr; r = r->previous()) {
    if (r->name() == *g_only) {
      tests.push_back(r->descriptor(native_path(r->file())));
      break;
    }
  }
  return tests;
}

}  // namespace

namespace detail {

Registration::Registration(const char* name, const TestOptions& options, const char* file,
                           unsigned line, unsigned name_column, TestFn fn)
    : name_(name),
      file_(file),
      ignore_message_(options.ignore_message),
      expected_text_(options.expected_text),
      fn_{.test = fn},
      previous_(g_last),
      line_(line),
      name_column_(name_column),
      is_benchmark_(false),
      ignored_(options.ignored),
      should_fail_(static_cast<std::uint8_t>(options.should_fail)),
      kind_(static_cast<std::uint8_t>(options.kind)) {
  g_last = this;
  ++g_count;
}

Registration::Registration(const char* name, const TestOptions& options, const char* file,
                           unsigned line, unsigned name_column, BenchFn fn)
    : Registration(name, options, file, line, name_column, TestFn{}) {
  fn_.bench = fn;
  is_benchmark_ = true;
}

void gather_only(std::string name) { g_only = std::move(name); }

Registration::Registration(const char* name, std::size_t suite_size, const TestOptions& options,
                           const char* file, unsigned line, unsigned name_column, TestFn fn)
    : Registration(name, options, file, line, name_column, fn) {
  suite_size_ = static_cast<std::uint16_t>(suite_size);
}

Registration::Registration(const char* name, std::size_t suite_size, const char* file,
                           unsigned line, CaseFn case_fn, const void* case_data)
    : Registration(name, TestOptions{}, file, line, 1, TestFn{}) {
  fn_.case_fn = case_fn;
  case_data_ = case_data;
  is_case_ = true;
  suite_size_ = static_cast<std::uint16_t>(suite_size);
}

TestDescriptor Registration::descriptor(std::string_view source_file) const {
  TestDescriptor d;
  d.name = name_;
  d.suite = d.name.substr(0, suite_size_);
  d.ignored = ignored_;
  if (ignore_message_) d.ignore_message = ignore_message_;
  d.source_file = source_file;
  d.start_line = line_;
  d.start_col = name_column_;
  d.end_line = line_;
  d.end_col = name_column_ + static_cast<std::uint32_t>(d.name.size());
  d.should_fail = static_cast<ShouldFail>(should_fail_);
  if (expected_text_) d.expected_text = expected_text_;
  d.kind = static_cast<TestKind>(kind_);
  if (is_benchmark_) {
    d.bench_fn = fn_.bench;
  } else if (is_case_) {
    d.case_fn = fn_.case_fn;
    d.case_data = case_data_;
  } else {
    d.test_fn = fn_.test;
  }
  return d;
}

}  // namespace detail

std::span<const TestDescriptor> registered_tests() {
  static const std::vector<TestDescriptor> tests = gather();
  return tests;
}

TestResult termination_result(std::int32_t code) {
  // No value means success; any other code, negative ones included, becomes a failure message, as
  // in "(-1)".
  if (code == 0) return std::nullopt;
  return "the test returned a termination value with a non-zero status code (" +
         std::to_string(code) + ") which indicates a failure";
}

}  // namespace runner
