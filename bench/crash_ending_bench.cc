// The cost of keeping a crash ending ready: the run's events for 10,000
// trivial passing tests (2 in flight at a time) and a failing one every 100
// (or every FAIL_EVERY),
// sent to each format's writer over a sink that drops the bytes, once
// directly and once through the crash recorder, which renders every
// format's ending after each start and result. Prints both times and their
// ratio per format; the ratio should stay flat as the table grows (the
// rendering costs what the tests in flight cost, not the run's failures so
// far: with FAIL_EVERY 1 the ratio stays flat too).
//
// Run: build/crash_ending_bench [TESTS [FAIL_EVERY]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runner/crash_recorder.h"
#include "runner/report/formats.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullSink : public runner::Sink {
 public:
  platform::Status write(std::string_view) override { return {}; }
  platform::Status flush() override { return {}; }
};

// Sends a run of `tests` to `events` and returns its seconds, keeping
// `board` up to date before each event as the dispatcher does.
double run_events(runner::RunEvents& events, const std::vector<runner::TestDescriptor>& table,
                  runner::Board& board, std::size_t fail_every) {
  board.begin_run(table);
  const auto start = Clock::now();
  runner::RunTally tally;
  tally.total = table.size();
  (void)events.begin_run(table.size(), std::nullopt);
  for (std::size_t i = 0; i < table.size(); ++i) {
    board.start(i);
    (void)events.test_started(table[i]);
    if (i + 1 < table.size()) {
      board.start(i + 1);
      (void)events.test_started(table[i + 1]);
    }
    runner::CompletedTest test;
    test.id = i;
    test.desc = &table[i];
    if (i % fail_every == fail_every - 1) {
      test.outcome = {runner::Outcome::kFailedMsg, "assertion failed: 1 + 1 == 3"};
      test.stdout_bytes = "a failing test's output\n";
    }
    board.reported(i);
    (void)events.test_finished(test, tally);
    tally.add(std::move(test));
    ++i;
    if (i < table.size()) {
      runner::CompletedTest next;
      next.id = i;
      next.desc = &table[i];
      board.reported(i);
      (void)events.test_finished(next, tally);
      tally.add(std::move(next));
    }
  }
  (void)events.end_run(tally);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  const std::size_t fail_every =
      std::max<std::size_t>(1, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100);
  std::deque<std::string> names;
  std::vector<runner::TestDescriptor> table;
  for (std::size_t i = 0; i < count; ++i) {
    runner::TestDescriptor d;
    d.name = names.emplace_back("bench::test_" + std::to_string(i));
    d.source_file = "bench/crash_ending_bench.cc";
    table.push_back(d);
  }
  const struct {
    const char* name;
    runner::Format format;
  } formats[] = {{"pretty", runner::Format::kPretty},
                 {"terse", runner::Format::kTerse},
                 {"json", runner::Format::kJson},
                 {"junit", runner::Format::kJunit}};
  std::printf("%zu tests, one in %zu failing   writer alone   with recorder   ratio\n", count,
              fail_every);
  for (const auto& f : formats) {
    runner::WriterSettings settings;
    settings.multi_threaded = true;
    NullSink sink;
    const auto alone = runner::make_run_writer(f.format, sink, settings);
    runner::Board alone_board;
    const double plain = run_events(*alone, table, alone_board, fail_every);
    const runner::RunReport report = runner::make_run_report(f.format, sink, settings);
    const auto board = std::make_shared<runner::Board>();
    runner::CrashRecorder recorder(*report.writer, board, {{report.crash_ending, nullptr}}, false);
    const double recorded = run_events(recorder, table, *board, fail_every);
    std::printf("%-8s %12.3f s %13.3f s %9.1fx\n", f.name, plain, recorded, recorded / plain);
  }
  return 0;
}
