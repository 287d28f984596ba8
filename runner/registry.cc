// Registration of tests at start-up, and the sorted table they form.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/path.h"
#include "runner/test.h"

namespace runner {
namespace {

// A function-local static is built on first use, so a Registration that runs during static
// initialization finds a constructed vector whatever order the source files are initialized in.
std::vector<TestDescriptor>& registry() {
  static std::vector<TestDescriptor> tests;  // lives for the whole process
  return tests;
}

// The build records paths with "/"; show them with the platform's separator.
// The texts live as long as the process, in a container that owns them.
std::string_view native_path(const char* file) {
  // A deque keeps its elements in place when it grows at the end, so views handed out earlier stay
  // valid; a vector would move the strings.
  static std::deque<std::string> paths;
  return paths.emplace_back(platform::to_native_separators(file));
}

TestDescriptor make(const char* name, const TestOptions& options, const char* file, unsigned line,
                    unsigned name_column) {
  TestDescriptor d;
  d.name = name;
  d.ignored = options.ignored;
  // A null message leaves the descriptor's default in place; expected_text below works the same
  // way.
  if (options.ignore_message) d.ignore_message = options.ignore_message;
  d.source_file = native_path(file);
  d.start_line = line;
  d.start_col = name_column;
  d.end_line = line;
  // One past the name's last character: a 4-character name at column 6 ends at 10.
  d.end_col = name_column + static_cast<std::uint32_t>(d.name.size());
  d.should_fail = options.should_fail;
  if (options.expected_text) d.expected_text = options.expected_text;
  d.kind = options.kind;
  return d;
}

}  // namespace

namespace detail {

Registration::Registration(const char* name, const TestOptions& options, const char* file,
                           unsigned line, unsigned name_column, TestFn fn) {
  TestDescriptor d = make(name, options, file, line, name_column);
  d.test_fn = fn;
  // Only test_fn is set here; the overload below sets only bench_fn.
  registry().push_back(d);
}

Registration::Registration(const char* name, const TestOptions& options, const char* file,
                           unsigned line, unsigned name_column, BenchFn fn) {
  TestDescriptor d = make(name, options, file, line, name_column);
  d.bench_fn = fn;
  registry().push_back(d);
}

}  // namespace detail

std::span<const TestDescriptor> registered_tests() {
  // Sorted once, on the first call, from a copy of the registry. A test registered after that call
  // would not appear, so call this only when start-up registration is complete.
  static const std::vector<TestDescriptor> sorted = [] {
    std::vector<TestDescriptor> tests = registry();
    std::sort(tests.begin(), tests.end(),
              [](const TestDescriptor& a, const TestDescriptor& b) { return a.name < b.name; });
    // Sorting has put equal names side by side, so comparing neighbours finds every duplicate.
    // Starting at 1 lets an empty or one-element table pass.
    for (std::size_t i = 1; i < tests.size(); ++i) {
      if (tests[i].name == tests[i - 1].name) {
        std::fprintf(stderr, "duplicate test name: %.*s\n", static_cast<int>(tests[i].name.size()),
                     tests[i].name.data());
        std::abort();
      }
    }
    return tests;
  }();
  return sorted;
}

TestResult termination_result(std::int32_t code) {
  // No value means success; any other code, negative ones included, becomes a failure message, as
  // in "(-1)".
  if (code == 0) return std::nullopt;
  return "the test returned a termination value with a non-zero status code (" +
         std::to_string(code) + ") which indicates a failure";
}

}  // namespace runner
