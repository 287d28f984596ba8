// What running each test in a process of its own costs. Prints, for a table
// of 1,000 trivial passing tests run on one worker:
//
//   thread   the whole run with tests on a worker thread (the default);
//   process  the whole run with TEST_RUNNER_ISOLATION=process;
//   bare     1,000 spawn-and-wait cycles of a trivial static program, the
//            least any process per test can cost on this machine;
//
// and the ratios process/thread and process/bare (the aim: process mode
// within 1.5 times the bare cycles). Each figure is the best of three. The
// runs write their report to the null device. The same executable is the
// table: started with ISOLATION_BENCH_TABLE set, it runs as the runner.
//
// Run: build/isolation_bench [tests]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "runner/env_lookup.h"
#include "runner/run.h"
#include "runner/test.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTableVariable = "ISOLATION_BENCH_TABLE";

runner::TestResult trivial() { return std::nullopt; }

std::vector<runner::TestDescriptor> make_table(std::size_t count, std::deque<std::string>& names) {
  std::vector<runner::TestDescriptor> tests;
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "trivial_%06zu", i);
    runner::TestDescriptor d;
    d.name = names.emplace_back(name);
    d.source_file = "bench/isolation_bench.cc";
    d.test_fn = trivial;
    tests.push_back(d);
  }
  return tests;
}

// The best of three timings of `step`, in seconds.
template <typename Step>
double best_of_three(Step step) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    step();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// One run of this executable as the table, on one worker, in `mode`.
void run_table(const std::string& self, std::size_t count, const char* mode) {
  platform::EnvList env = platform::env_snapshot();
  platform::env_list_set(env, kTableVariable, std::to_string(count));
  platform::env_list_set(env, "TEST_RUNNER_ISOLATION", mode);
  const auto status = platform::run_discarding_output({self, "--test-threads", "1"}, env, "");
  if (!status || !status.value().success()) {
    std::fprintf(stderr, "isolation_bench: the %s run failed\n", mode);
    std::exit(1);
  }
}

void bare_cycles(std::size_t count) {
  const platform::EnvList env = platform::env_snapshot();
  for (std::size_t i = 0; i < count; ++i) {
    if (!platform::run_discarding_output({TRIVIAL_PATH}, env, "")) std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::deque<std::string> names;
  if (const auto table = platform::get_env(kTableVariable)) {
    const auto tests = make_table(std::strtoull(table->c_str(), nullptr, 10), names);
    std::vector<std::string> args(argv, argv + argc);
    return runner::run_tests_main(args, tests, runner::process_env());
  }
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
  const auto self = platform::current_exe_path();
  if (!self) return 1;
  const double thread = best_of_three([&] { run_table(self.value(), count, "thread"); });
  const double process = best_of_three([&] { run_table(self.value(), count, "process"); });
  const double bare = best_of_three([&] { bare_cycles(count); });
  const double n = static_cast<double>(count);
  std::printf("%zu trivial tests, one worker, best of three:\n", count);
  std::printf("  thread mode   %8.3f s  %8.1f us/test\n", thread, thread / n * 1e6);
  std::printf("  process mode  %8.3f s  %8.1f us/test\n", process, process / n * 1e6);
  std::printf("  bare cycles   %8.3f s  %8.1f us/cycle\n", bare, bare / n * 1e6);
  std::printf("  process/thread %6.1fx\n", process / thread);
  std::printf("  process/bare   %6.2fx  (aim: at most 1.5x)\n", process / bare);
  return 0;
}
