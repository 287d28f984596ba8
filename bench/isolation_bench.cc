// What running each test in a process of its own costs. Prints, for a table
// of 1,000 trivial passing tests run on 1, 2 and 8 workers:
//
//   thread   the whole run with tests on worker threads (the default);
//   process  the whole run with TEST_RUNNER_ISOLATION=process;
//   bare     1,000 spawn-and-wait cycles of a trivial static program, shared
//            by as many threads as there are workers, the least any process
//            per test can cost on this machine;
//
// and the ratios process/thread and process/bare (the aim: process mode
// within 1.2 times the bare cycles at every worker count). Each figure is the median of five
// rounds that take the three in turn, each ratio the median of the rounds'.
// The runs write their report to the null device. The same executable is the
// table: started with ISOLATION_BENCH_TABLE set, it registers that many
// tests the way RUNNER_TEST does and runs as the runner.
//
// Run: build/isolation_bench [tests]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// Registers `count` trivial tests as RUNNER_TEST registers its tests, so
// that each test's own process pays what a table of that size costs any
// test executable at its start.
void register_table(std::size_t count) {
  constexpr std::size_t kWidth = sizeof "trivial_000000";
  static std::unique_ptr<char[]> names(new char[count * kWidth]);
  static std::unique_ptr<std::optional<runner::detail::Registration>[]> registrations(
      new std::optional<runner::detail::Registration>[count]);
  for (std::size_t i = 0; i < count; ++i) {
    // A real table's names are literals: made here without formatting, so
    // that making them costs next to nothing.
    char* name = names.get() + i * kWidth;
    std::memcpy(name, "trivial_000000", kWidth);
    for (std::size_t n = i, at = kWidth - 2; n != 0; n /= 10, --at) {
      name[at] = static_cast<char>('0' + n % 10);
    }
    registrations[i].emplace(name, runner::TestOptions{}, "bench/isolation_bench.cc", 36, 20,
                             trivial);
  }
}

// How long `step` takes, in seconds.
template <typename Step>
double seconds_of(Step step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One run of this executable as the table, on `workers` workers, in `mode`.
void run_table(const std::string& self, std::size_t count, const char* mode, int workers) {
  platform::EnvList env = platform::env_snapshot();
  platform::env_list_set(env, kTableVariable, std::to_string(count));
  platform::env_list_set(env, "TEST_RUNNER_ISOLATION", mode);
  const auto status =
      platform::run_discarding_output({self, "--test-threads", std::to_string(workers)}, env, "");
  if (!status || !status.value().success()) {
    std::fprintf(stderr, "isolation_bench: the %s run failed\n", mode);
    std::exit(1);
  }
}

// `count` cycles shared by `workers` threads, each starting and waiting for
// one program at a time.
void bare_cycles(std::size_t count, int workers) {
  const platform::EnvList env = platform::env_snapshot();
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      while (next.fetch_add(1) < count) {
        if (!platform::run_discarding_output({TRIVIAL_PATH}, env, "")) std::exit(1);
      }
    });
  }
  for (auto& t : threads) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto table = platform::get_env(kTableVariable)) {
    register_table(std::strtoull(table->c_str(), nullptr, 10));
    std::vector<std::string> args(argv, argv + argc);
    return runner::run_tests_main(args, runner::registered_tests(), runner::process_env());
  }
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
  const auto self = platform::current_exe_path();
  if (!self) return 1;
  // Rounds take the three in turn, so that a busy moment of the machine
  // lands on all of them alike; the ratios are taken round by round.
  constexpr int kRounds = 5;
  const double n = static_cast<double>(count);
  for (const int workers : {1, 2, 8}) {
    std::vector<double> thread, process, bare, per_thread, per_bare;
    for (int round = 0; round < kRounds; ++round) {
      thread.push_back(seconds_of([&] { run_table(self.value(), count, "thread", workers); }));
      process.push_back(seconds_of([&] { run_table(self.value(), count, "process", workers); }));
      bare.push_back(seconds_of([&] { bare_cycles(count, workers); }));
      per_thread.push_back(process.back() / thread.back());
      per_bare.push_back(process.back() / bare.back());
    }
    std::printf("%zu trivial tests, %d worker%s, medians of %d interleaved rounds:\n", count,
                workers, workers == 1 ? "" : "s", kRounds);
    std::printf("  thread mode   %8.3f s  %8.1f us/test\n", median(thread),
                median(thread) / n * 1e6);
    std::printf("  process mode  %8.3f s  %8.1f us/test\n", median(process),
                median(process) / n * 1e6);
    std::printf("  bare cycles   %8.3f s  %8.1f us/cycle\n", median(bare), median(bare) / n * 1e6);
    std::printf("  process/thread %6.1fx\n", median(per_thread));
    std::printf("  process/bare   %6.2fx  (aim: at most 1.2x; rounds %.2f to %.2f)\n",
                median(per_bare), *std::min_element(per_bare.begin(), per_bare.end()),
                *std::max_element(per_bare.begin(), per_bare.end()));
  }
  return 0;
}
