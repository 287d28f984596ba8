// Runner figures, printed to standard error (standard output goes to
// /dev/null so that terminal speed does not count):
//
//   overhead  10,000 trivial passing tests, pretty report, 1 and 2 workers,
//             as a ratio to a bare loop that starts and joins a thread with a
//             2 MiB stack per test and makes the same report writes
//             (target: at most 1.3), the thread started wherever the system
//             puts it, and started on the loop's processor as the runner
//             starts it when it only waits for it;
//   parallel  200 tests that each sleep 10 ms on 8 workers, wall time against
//             the ideal 250 ms (target: at most 1.25);
//   memory    one test that prints 100 MB, growth of the peak resident size
//             (VmHWM) over the size at start, against 100 MB (target: at
//             most 2.5). Measured first, before anything else raised the peak.
//
// Run: build/runner_bench (Linux only: /proc, /dev/null).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "runner/test.h"

namespace {

using Clock = std::chrono::steady_clock;

std::deque<std::string> g_names;  // descriptors point into it

runner::TestResult trivial() { return std::nullopt; }
runner::TestResult sleeps_10ms() {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::nullopt;
}
runner::TestResult prints_100mb() {
  const std::string chunk(1 << 16, 'x');
  for (int i = 0; i < (100 << 20) / (1 << 16); ++i) std::cout << chunk;
  return std::nullopt;
}

std::vector<runner::TestDescriptor> table(std::size_t count, runner::TestFn fn) {
  std::vector<runner::TestDescriptor> tests;
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "test_%05zu", i);
    g_names.emplace_back(name);
    runner::TestDescriptor d;
    d.name = g_names.back();
    d.test_fn = fn;
    tests.push_back(d);
  }
  return tests;
}

double run_main(const std::vector<runner::TestDescriptor>& tests, std::vector<std::string> args) {
  args.insert(args.begin(), "runner_bench");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  runner::test_main(static_cast<int>(args.size()), argv.data(), tests);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the runner does per test, minus the runner: a 2 MiB thread started and
// joined, and the pretty line written and flushed.
double bare_loop(const std::vector<runner::TestDescriptor>& tests, platform::StartOn start_on) {
  const auto start = Clock::now();
  std::fputs("\nrunning 10000 tests\n", stdout);
  std::fflush(stdout);
  for (const auto& t : tests) {
    std::fputs(("test " + std::string(t.name) + " ... ").c_str(), stdout);
    std::fflush(stdout);
    auto thread = platform::spawn_thread(
        std::string(t.name), [&] { t.test_fn(); }, platform::kDefaultThreadStackSize, start_on);
    thread->join();
    std::fputs("ok", stdout);
    std::fflush(stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
  std::fputs(
      "\ntest result: ok. 10000 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.00s\n\n",
      stdout);
  std::fflush(stdout);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename F>
double best_of(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, f());
  return best;
}

long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Runs first, so that nothing before it raised the peak: the peak's growth
// over the resident size at the start is what the run took.
double memory_ratio() {
  const long before = rss_kib();
  const auto tests = table(1, prints_100mb);
  run_main(tests, {"--test-threads", "1"});
  return static_cast<double>(peak_rss_kib() - before) / (100.0 * 1024.0);
}

}  // namespace

int main() {
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  const double memory = memory_ratio();

  const auto trivial_tests = table(10000, trivial);
  const double bare =
      best_of(3, [&] { return bare_loop(trivial_tests, platform::StartOn::kAnyProcessor); });
  const double bare_here =
      best_of(3, [&] { return bare_loop(trivial_tests, platform::StartOn::kThisProcessor); });
  for (const char* workers : {"1", "2"}) {
    const double runner = best_of(3, [&] {
      return run_main(trivial_tests, {"--test-threads", workers});
    });
    std::fprintf(stderr,
                 "overhead, 10000 trivial tests, %s worker(s): runner %.3f s, bare loop %.3f s, "
                 "ratio %.2f (target <= 1.3); bare loop starting on its processor %.3f s, "
                 "ratio %.2f\n",
                 workers, runner, bare, runner / bare, bare_here, runner / bare_here);
  }

  const auto sleepy = table(200, sleeps_10ms);
  const double wall = best_of(3, [&] { return run_main(sleepy, {"--test-threads", "8"}); });
  std::fprintf(
      stderr,
      "parallel, 200 x 10 ms on 8 workers: %.3f s, ideal 0.250 s, ratio %.2f (target <= 1.25)\n",
      wall, wall / 0.250);

  std::fprintf(stderr,
               "memory, one test printing 100 MB: peak RSS growth %.2f x 100 MB (target <= 2.5)\n",
               memory);
  return 0;
}
