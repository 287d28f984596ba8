// Figures for the suite against the reference qor, printed, never judged:
//
//   suite    primer_first_run (all seven scenarios) against 8 bare
//            spawn-and-wait cycles of `qor hook-check` with the same
//            payloads, as a ratio (target <= 1.3); beside it the same 8
//            runs made by a new process of their own, which pays the start
//            of a program as the suite does, to tell what the runner adds
//            from what starting any program costs here; and the same runs
//            with each scenario on a new thread of its own, as the runner
//            gives each test, to tell what the runner adds from what a
//            thread per test costs here
//   hook     the median of one `qor hook-check` run (target <= 2 ms)
//   capture  run_hook_check on a hook writing 256 MiB to standard output:
//            throughput against `hook | cat > FILE` with FILE on /dev/shm
//            (the same bytes kept in memory), and the peak
//            resident size against the captured bytes (target <= 2.5x);
//            run in a process of its own so the peak is this case's alone
//   memory   the runner's whole path (capture, decoding, the failure notice,
//            the report) for one scenario whose hook writes 1 GiB to
//            standard output: the peak resident size against the flood, for
//            a passing scenario and for a failing one whose notice shows the
//            whole output (target < 2x each), then the failing one in the
//            JSON and JUnit reports, which hold the output in their own
//            lines and document as well; each in a process of its own with
//            its report going to the null device
//
// Usage: primer_bench [all|suite|hook|capture|memory]
//        (primer_bench bare-cycle makes the 8 bare runs once and ends: the
//        new process of the suite figure; primer_bench memory-run SCENARIO
//        MODES FORMAT FILE runs one scenario of the memory figure with its
//        report in FORMAT and writes its peak to FILE)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "runner/failure.h"
#include "runner/test.h"
#include "tests/primer_first_run/hook.h"
#include "tests/primer_first_run/sentinel.h"
#include "tests/primer_first_run/temp_home.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The eight hook runs of the seven scenarios: payload, extra pairs, and
// whether the sentinel is seeded first.
struct HookRun {
  const char* payload;
  bool echo;
  bool seeded;
  bool same_home_as_previous;
};
constexpr HookRun kRuns[] = {
    {R"({"session_id":"sess-perchless"})", false, false, false},
    {R"({"session_id":"sess-no-perch"})", false, false, false},
    {R"({"session_id":"sess-verbatim"})", false, false, false},
    {R"({"session_id":"sess-echo"})", true, false, false},
    {R"({"session_id":"sess-twice"})", false, false, false},
    {R"({"session_id":"sess-twice"})", false, false, true},
    {R"({"session_id":"sess-already-primed"})", false, true, false},
    {R"({"session_id":"sess-parent","agent_id":"sub-1"})", false, false, false},
};

// One scenario's runs in a home of its own: kRuns[first] and the runs after
// it that share its home.
void scenario_runs(std::size_t first) {
  primer::TempHome home = std::move(primer::TempHome::create().value());
  for (std::size_t i = first;
       i < std::size(kRuns) && (i == first || kRuns[i].same_home_as_previous); ++i) {
    const HookRun& run = kRuns[i];
    if (run.seeded) {
      (void)platform::write_file(home.path() + "/last-seen-version.json", R"({"version":"9.9.9"})");
    }
    primer::EnvPairs extra;
    if (run.echo) extra.emplace_back("QOR_ECHO_COMMUNE", "1");
    const auto env = primer::hook_environment(platform::env_snapshot(), home.path(), extra);
    (void)platform::run_piped({QOR_PATH, "hook-check"}, env, run.payload);
  }
}

// One cycle: the eight spawn-and-wait runs of qor, each scenario's in a home
// of its own, with no checks at all. With `on_threads`, each scenario runs on
// a new thread of its own, joined before the next starts: what one thread per
// test costs here before any runner does anything.
double bare_cycle(bool on_threads = false) {
  const auto start = Clock::now();
  for (std::size_t first = 0; first < std::size(kRuns); ++first) {
    if (kRuns[first].same_home_as_previous) continue;
    if (!on_threads) {
      scenario_runs(first);
      continue;
    }
    auto thread = platform::spawn_thread(std::string("bare"), [first] { scenario_runs(first); });
    if (thread) thread->join();
  }
  return seconds_since(start);
}

void bench_suite() {
  const std::string suite = SUITE_PATH;
  if (suite.empty() || !platform::path_exists(suite)) {
    std::printf("suite: primer_first_run is not built; skipped\n");
    return;
  }
  constexpr int kRounds = 30;
  std::vector<double> suite_times, bare_times, threaded_times, empty_times, bare_process_times;
  platform::EnvList env = platform::env_snapshot();
  platform::env_list_set(env, "BUILD_BIN_EXE_qor", QOR_PATH);
  const std::string self = platform::current_exe_path().value();
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    auto result = platform::run_piped({suite, "--test-threads", "2"}, env, "");
    suite_times.push_back(seconds_since(start));
    if (!result || !result->status.success()) {
      std::printf("suite: primer_first_run failed:\n%s\n",
                  result ? result->out.str().c_str() : "spawn error");
      return;
    }
    bare_times.push_back(bare_cycle());
    threaded_times.push_back(bare_cycle(true));
    start = Clock::now();
    (void)platform::run_piped({suite, "--exact", "no-such-test"}, env, "");
    empty_times.push_back(seconds_since(start));
    start = Clock::now();
    (void)platform::run_piped({self, "bare-cycle"}, env, "");
    bare_process_times.push_back(seconds_since(start));
  }
  const double s = median(suite_times), b = median(bare_times), e = median(empty_times);
  const double p = median(bare_process_times);
  // The bare cycles run inside this already started process; the second
  // ratio leaves out what starting and ending primer_first_run costs. The
  // last one sets the suite against a process that makes the same runs from
  // its own start, with no runner, no checks and no thread per test.
  // A thread per test wakes a processor that had nothing to do, and what that
  // costs grows with the processors that stand idle: the figures name them.
  std::printf("suite: on %u processors\n", platform::available_processors());
  std::printf(
      "suite: primer_first_run %.2f ms, 8 bare qor runs %.2f ms, ratio %.2f (target <= 1.3); "
      "primer_first_run selecting no test: %.2f ms; ratio without it %.2f\n",
      s * 1e3, b * 1e3, s / b, e * 1e3, (s - e) / b);
  std::printf(
      "suite: the 8 bare runs in a new process of their own %.2f ms; primer_first_run against "
      "it: ratio %.2f\n",
      p * 1e3, s / p);
  const double t = median(threaded_times);
  std::printf(
      "suite: the 8 bare runs with each scenario on a new thread %.2f ms, %.2f the bare runs; "
      "primer_first_run against it: ratio %.2f\n",
      t * 1e3, t / b, s / t);
}

// Each run starts the way a host starts the hook: payload ready on its
// input, outputs discarded, no thread of ours running beside it. Interleaved
// with the same start of a program that does nothing, so that a loaded
// machine shows in both figures alike.
void bench_hook() {
  constexpr int kSamples = 300;
  constexpr std::string_view kPayload = R"({"session_id":"sess-perchless"})";
  std::vector<double> times, baseline;
  for (int i = 0; i < kSamples; ++i) {
    primer::TempHome home = std::move(primer::TempHome::create().value());
    const auto env = primer::hook_environment(platform::env_snapshot(), home.path(), {});
    auto start = Clock::now();
    auto status = platform::run_discarding_output({QOR_PATH, "hook-check"}, env, kPayload);
    times.push_back(seconds_since(start));
    // The sentinel is written when the primer is emitted: the measured path.
    if (!status || !status->success() ||
        !platform::path_exists(primer::sentinel_path(home.path()))) {
      std::printf("hook: qor did not emit\n");
      return;
    }
    start = Clock::now();
    (void)platform::run_discarding_output({"/bin/true"}, env, kPayload);
    baseline.push_back(seconds_since(start));
  }
  std::printf(
      "hook: one qor hook-check run (emitting): median %.3f ms, fastest %.3f ms (target <= 2 ms); "
      "/bin/true the same way: median %.3f ms, fastest %.3f ms\n",
      median(times) * 1e3, *std::min_element(times.begin(), times.end()) * 1e3,
      median(baseline) * 1e3, *std::min_element(baseline.begin(), baseline.end()) * 1e3);
}

void bench_capture() {
  constexpr long long kBytes = 256LL << 20;
  const std::string modes = "stdout-bytes:" + std::to_string(kBytes) + ",never-emit";
  (void)platform::set_env("BUILD_BIN_EXE_qor", FAKE_QOR_PATH);
  (void)platform::set_env("FAKE_QOR_MODE", modes);
  primer::TempHome home = std::move(primer::TempHome::create().value());

  // The pipeline gets the hook's own environment, so that it too writes its
  // sentinel in the home and not in the working directory.
  const auto hook_env = primer::hook_environment(platform::env_snapshot(), home.path(), {});
  // The baseline keeps the same bytes in memory too: `cat` writes them to a
  // file on a memory file system (the temporary folder where there is none).
  const std::string shm_dir = platform::path_exists("/dev/shm") ? "/dev/shm" : home.path();
  const std::string kept =
      shm_dir + "/primer_bench_capture_" + home.path().substr(home.path().find_last_of('/') + 1);
  const std::string pipeline =
      std::string("'") + FAKE_QOR_PATH + "' hook-check </dev/null | cat >'" + kept + "'";
  // Rounds alternate between the two, so that a busy moment of the machine
  // lands on both alike; medians are compared.
  constexpr int kRounds = 7;
  std::vector<double> piped_times, captured_times;
  std::size_t captured_bytes = 0;
  std::uint64_t rss_before = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    (void)platform::run_piped({"/bin/sh", "-c", pipeline}, hook_env, "");
    piped_times.push_back(seconds_since(start));

    if (round == 0) rss_before = platform::peak_resident_bytes();
    start = Clock::now();
    try {
      captured_bytes = primer::run_hook_check(home.path(), "{}").stdout_bytes.size();
    } catch (const runner::FailureSignal&) {
      return;
    }
    captured_times.push_back(seconds_since(start));
  }
  const std::uint64_t rss_after = platform::peak_resident_bytes();
  (void)platform::run_piped({"/bin/rm", "-f", kept}, hook_env, "");
  const double mib = static_cast<double>(captured_bytes) / (1 << 20);
  const double captured = median(captured_times), piped = median(piped_times);
  std::printf(
      "capture: %.0f MiB captured in %.3f s (%.0f MiB/s); hook | cat > /dev/shm file: %.3f s "
      "(%.0f MiB/s); ratio "
      "%.2f (target <= 1.3; medians of %d rounds)\n",
      mib, captured, mib / captured, piped, mib / piped, captured / piped, kRounds);
  std::printf(
      "capture: peak resident %.0f MiB (%.0f MiB before), %.2fx the captured bytes (target <= "
      "2.5x)\n",
      static_cast<double>(rss_after) / (1 << 20), static_cast<double>(rss_before) / (1 << 20),
      static_cast<double>(rss_after) / static_cast<double>(captured_bytes));
}

constexpr long long kFloodBytes = 1LL << 30;

// One scenario against the fake qor in `modes`, run by the runner in this
// process as primer_first_run runs it, its report in `format`; the peak goes
// to `figure_file`.
int memory_run(const std::string& scenario, const std::string& modes, const std::string& format,
               const std::string& figure_file) {
  (void)platform::set_env("BUILD_BIN_EXE_qor", FAKE_QOR_PATH);
  (void)platform::set_env("FAKE_QOR_MODE", modes);
  // The machine formats are unstable options.
  (void)platform::set_env("TEST_RUNNER_UNSTABLE", "1");
  std::string args[] = {"primer_bench", "--exact", scenario, "-X", "unstable", "--format", format};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status =
      runner::test_main(static_cast<int>(std::size(args)), argv.data(), runner::registered_tests());
  (void)platform::write_file(figure_file, std::to_string(platform::peak_resident_bytes()));
  return status;
}

void bench_memory() {
  struct Case {
    const char* label;
    const char* scenario;
    const char* modes;  // after the flood
    const char* format;
  };
  // The first scenario passes with the flood in front of its silent run; the
  // second fails on the exit status, and its notice shows the whole output.
  constexpr const char* kFailing = "first_install_emits_primer_and_writes_sentinel";
  constexpr Case kCases[] = {
      {"passing", "sentinel_present_no_emit", "", "pretty"},
      {"failing", kFailing, ",exit:1", "pretty"},
      {"failing", kFailing, ",exit:1", "json"},
      {"failing", kFailing, ",exit:1", "junit"},
  };
  const std::string self = platform::current_exe_path().value();
  primer::TempHome scratch = std::move(primer::TempHome::create().value());
  const std::string figure_file = scratch.path() + "/peak";
  for (const Case& c : kCases) {
    const std::string modes = "stdout-bytes:" + std::to_string(kFloodBytes) + c.modes;
    const auto status = platform::run_discarding_output(
        {self, "memory-run", c.scenario, modes, c.format, figure_file}, platform::env_snapshot(),
        "");
    const auto figure = platform::read_file(figure_file);
    const bool expected = status && status->code == (c.modes[0] == '\0' ? 0u : 101u);
    if (!expected || !figure) {
      std::printf("memory: %s scenario, %s report, did not run as expected\n", c.label, c.format);
      continue;
    }
    const double peak = std::stod(*figure);
    std::printf(
        "memory: %s scenario, %s report, with a %lld MiB stdout flood: peak resident %.0f MiB, "
        "%.2fx the flood (target < 2x)\n",
        c.label, c.format, kFloodBytes >> 20, peak / (1 << 20),
        peak / static_cast<double>(kFloodBytes));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "memory-run")
    return memory_run(argv[2], argv[3], argv[4], argv[5]);
  const std::string what = argc > 1 ? argv[1] : "all";
  if (what == "bare-cycle") (void)bare_cycle();
  if (what == "suite") bench_suite();
  if (what == "hook") bench_hook();
  if (what == "capture") bench_capture();
  if (what == "memory") bench_memory();
  if (what == "all") {
    // Each part in a process of its own, so the capture's peak is its own.
    const std::string self = platform::current_exe_path().value();
    for (const char* part : {"hook", "suite", "capture", "memory"}) {
      auto result = platform::run_piped({self, part}, platform::env_snapshot(), "");
      if (result) std::fwrite(result->out.data(), 1, result->out.size(), stdout);
    }
  }
  return 0;
}
