// Runner figures at scale, printed to standard error (standard output goes
// to /dev/null so that terminal speed does not count). For generated tables
// of 1,000, 10,000 and 100,000 trivial passing tests, each step's time and
// peak memory:
//
//   list     the whole run of `--list` (selection and the pretty listing);
//   filter   selecting the tests that match a name filter (a quarter of any
//            table) less those that match a skip filter;
//   shuffle  reordering the whole table with a seed;
//   run      the whole run of every test on 2 workers, pretty report.
//
// Each step should grow linearly with the table: the per-test figures stay
// flat from one size to the next, and the time ratio to the previous size
// stays near 10 (n log n allows about 13 from 10,000 to 100,000). Peak
// memory is the growth of the peak resident size (VmHWM, reset before each
// step through /proc/self/clear_refs) over the resident size at its start.
//
// Run: build/scale_bench (Linux only: /proc, /dev/null).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "runner/options.h"
#include "runner/run.h"
#include "runner/selection.h"
#include "runner/test.h"

namespace {

using Clock = std::chrono::steady_clock;

runner::TestResult trivial() { return std::nullopt; }

// The registration table a build would generate: `count` tests named
// "scale::kind_K::test_NNNNNN" with K the number modulo 4, the names owned by
// `names`.
std::vector<runner::TestDescriptor> make_table(std::size_t count, std::deque<std::string>& names) {
  std::vector<runner::TestDescriptor> tests;
  tests.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "scale::kind_%zu::test_%06zu", i % 4, i);
    runner::TestDescriptor d;
    d.name = names.emplace_back(name);
    d.source_file = "bench/scale_bench.cc";
    d.kind = runner::TestKind::kUnit;
    d.test_fn = trivial;
    tests.push_back(d);
  }
  return tests;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

struct Figure {
  double seconds = 0;
  long peak_kib = 0;
};

// Times `step` (the best of `runs`) and measures how far the peak resident
// size rose over the resident size at its start.
template <typename Step>
Figure measure(int runs, Step step) {
  Figure best{1e9, 0};
  for (int i = 0; i < runs; ++i) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets VmHWM to VmRSS
    const long before = status_kib("VmRSS");
    const auto start = Clock::now();
    step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best.seconds = std::min(best.seconds, seconds);
    best.peak_kib = std::max(best.peak_kib, status_kib("VmHWM") - before);
  }
  return best;
}

int run_main(const std::vector<runner::TestDescriptor>& tests, std::vector<std::string> args) {
  args.insert(args.begin(), "scale_bench");
  return runner::run_tests_main(args, tests, runner::process_env());
}

struct StepFigures {
  const char* name;
  Figure at[3];
};

}  // namespace

int main() {
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  const std::size_t sizes[] = {1'000, 10'000, 100'000};
  StepFigures steps[] = {{"list", {}}, {"filter", {}}, {"shuffle", {}}, {"run", {}}};

  for (std::size_t s = 0; s < 3; ++s) {
    std::deque<std::string> names;
    const auto table = make_table(sizes[s], names);
    steps[0].at[s] = measure(3, [&] { run_main(table, {"--list"}); });
    steps[1].at[s] = measure(3, [&] {
      runner::RunOptions options;
      options.filters = {"kind_1::"};
      options.skip = {"test_00000"};
      const auto selection = runner::select_tests(table, options);
      if (selection.tests.size() > table.size() / 4) std::abort();
    });
    std::vector<runner::TestDescriptor> shuffled = table;
    steps[2].at[s] = measure(3, [&] { runner::shuffle_tests(shuffled, 42, false); });
    steps[3].at[s] = measure(1, [&] { run_main(table, {"--test-threads", "2"}); });
  }

  std::fprintf(stderr, "%-8s %8s %10s %10s %8s %10s %10s\n", "step", "tests", "seconds", "us/test",
               "x prev", "peak KiB", "B/test");
  for (const StepFigures& step : steps) {
    for (std::size_t s = 0; s < 3; ++s) {
      const Figure& f = step.at[s];
      const double n = static_cast<double>(sizes[s]);
      const double ratio = s == 0 ? 0.0 : f.seconds / step.at[s - 1].seconds;
      std::fprintf(stderr, "%-8s %8zu %10.4f %10.3f %8.1f %10ld %10.1f\n", step.name, sizes[s],
                   f.seconds, f.seconds / n * 1e6, ratio, f.peak_kib,
                   static_cast<double>(f.peak_kib) * 1024.0 / n);
    }
  }
  return 0;
}
