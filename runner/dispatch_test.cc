#include "runner/dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/thread.h"
#include "runner/bench.h"
#include "runner/capture.h"
#include "runner/execute.h"
#include "runner/failure.h"
#include "runner/fan_out.h"
#include "runner/interruption.h"
#include "runner/testing/recording_writer.h"

namespace runner {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RecordingWriter;

// Test bodies are plain functions, so they talk to the fixture through globals.
std::atomic<bool> g_release{false};
// Counts runs of passes() and measured_bench(); the other bodies leave it alone. A count of 0
// therefore shows that a later passes() was never started.
std::atomic<int> g_calls{0};
std::atomic<std::uint64_t> g_thread_id{0};

void wait_for_release() {
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestResult passes() {
  ++g_calls;
  std::cout << "hello from " << platform::current_thread_name() << "\n";
  return std::nullopt;
}
TestResult fails() {
  std::cout << "about to fail\n";
  RUNNER_ASSERT(1 + 1 == 3);
  return std::nullopt;
}
TestResult returns_message() { return "it went wrong"; }
TestResult throws_runtime_error() { throw std::runtime_error("disk on fire"); }
TestResult throws_int() { throw 42; }
TestResult blocks_until_released() {
  wait_for_release();
  return std::nullopt;
}
TestResult sleeps_400ms() {
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  return std::nullopt;
}
TestResult records_thread() {
  g_thread_id = platform::current_thread_id();
  std::cout << "ran";
  return std::nullopt;
}
TestResult fails_after_success() {
  at_thread_exit([] { RUNNER_FAIL("late failure"); });
  return std::nullopt;
}
TestResult fails_then_fails_late() {
  at_thread_exit([] { RUNNER_FAIL("late failure"); });
  return "failed in time";
}
TestResult helper_thread_prints() {
  TestThread helper([] { std::cout << "from the helper\n"; });
  RUNNER_ASSERT(!helper.join());
  return std::nullopt;
}
TestResult helper_thread_fails() {
  TestThread helper([] { RUNNER_FAIL("helper gave up"); });
  if (helper.join()) return "the helper failed";
  return std::nullopt;
}
// Prints its name in small pieces while another test does the same.
template <char kLetter>
TestResult prints_letters() {
  for (int i = 0; i < 200; ++i) {
    std::cout << kLetter;
    if (i % 50 == 0) std::this_thread::yield();
  }
  return std::nullopt;
}
// Waits until released, or for 5 s at most, so that a dispatcher that waits
// for the test shows up as reporting it instead of hanging.
TestResult waits_a_while() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!g_release.load() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}
// The board of the run in progress, and the slot of looks_late on it.
const Board* g_board = nullptr;
std::size_t g_looks_late_id = 0;
// Fails once its result is sent if its result was already queued while
// what it left for its thread's end still ran: that code is the test
// running, and a crash in it is the test's.
constexpr std::string_view kLooksLate = "looks_late";
TestResult looks_at_its_mark_late() {
  at_thread_exit([] { RUNNER_ASSERT(g_board->state(g_looks_late_id) == Board::State::kRunning); });
  return std::nullopt;
}
// The board of a run that fail fast abandoned with its test 0 blocked. The
// test releases that test and waits until its worker has queued the result
// on the abandoned run's board: the test's own slot, the same id on this
// run's board, still says it runs.
const Board* g_abandoned_board = nullptr;
TestResult outlives_an_abandoned_worker() {
  g_release = true;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g_abandoned_board->state(0) != Board::State::kQueued &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  RUNNER_ASSERT(g_abandoned_board->state(0) == Board::State::kQueued);
  RUNNER_ASSERT(g_board->state(0) == Board::State::kRunning);
  return std::nullopt;
}
// Stands for the interrupt watcher: records an interrupt while the test
// runs, then waits a while.
Interruption* g_interruption = nullptr;
TestResult interrupts_the_run() {
  g_interruption->interrupt(15);
  return waits_a_while();
}
// Interrupts once the test at g_quick_id has finished on its worker, its
// result queued or already reported.
std::size_t g_quick_id = 0;
TestResult interrupts_after_quick() {
  while (!g_board->finished(g_quick_id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return interrupts_the_run();
}
// Fails its first g_failing attempts, each saying which it is and on which
// thread it runs.
std::atomic<int> g_attempts{0};
int g_failing = 0;
TestResult fails_at_first() {
  const int attempt = ++g_attempts;
  std::cout << "attempt " << attempt << " on " << platform::current_thread_name() << "\n";
  if (attempt <= g_failing) return "failed attempt " + std::to_string(attempt);
  return std::nullopt;
}
void measured_bench(Bencher& b) {
  ++g_calls;
  b.iter([] {});
}

TestDescriptor make(std::string_view name, TestFn fn) {
  TestDescriptor d;
  d.name = name;
  d.source_file = "dispatch_test.cc";  // no directory: the same on every platform
  d.start_line = 7;
  d.start_col = 3;
  d.test_fn = fn;
  return d;
}

// Stands for the log file ahead of the writer in the run's fan-out: records
// each result into the writer's call list.
class LogRecorder : public RunEvents {
 public:
  explicit LogRecorder(RecordingWriter& writer) : writer_(writer) {}
  // Since just this event is overridden, "started" and "long" entries in the list come from the
  // writer alone.
  IoStatus test_finished(const CompletedTest& t, const RunTally&) override {
    writer_.calls.push_back("log " + std::string(t.desc->name));
    return {};
  }

 private:
  RecordingWriter& writer_;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_release = false;
    g_calls = 0;
    g_thread_id = 0;
    install_stream_capture();  // as the run does before dispatching with capture
  }
  // Lets blocked bodies go even when a failed ASSERT left the test early; otherwise their detached
  // threads would keep polling.
  void TearDown() override { g_release = true; }

  DispatchResult run(const std::vector<TestDescriptor>& tests) {
    LogRecorder log(writer);
    FanOut events;
    events.add(log);
    events.add(writer);
    return dispatch_tests(tests, config, std::make_shared<Board>(), events, tally);
  }

  DispatchConfig config;
  RecordingWriter writer;
  RunTally tally;
};

// A passing test's output reaches the report's events and is then let go,
// unless the run keeps it for --show-output; a failure's always stays for
// the failures section.
TEST_F(DispatchTest, PassingOutputIsLetGoAtItsResultUnlessKept) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "let go");
    tally = RunTally{};
    writer = RecordingWriter{};
    config.keep_passing_output = keep;
    ASSERT_TRUE(run({make("a", passes), make("b", fails)}).io.ok());
    ASSERT_EQ(writer.finished.size(), 2u);
    EXPECT_EQ(writer.finished[0].output, "hello from a\n");
    ASSERT_EQ(tally.successes.size(), 1u);
    EXPECT_EQ(tally.successes[0].output.view(), keep ? "hello from a\n" : "");
    ASSERT_EQ(tally.failures.size(), 1u);
    EXPECT_THAT(std::string(tally.failures[0].output.view()),
                ::testing::StartsWith("about to fail\n"));
  }
}

// The default of one worker is used. Since b fails without fail_fast, c must still run, and each
// test's three entries must be complete before the next "started".
TEST_F(DispatchTest, OneWorkerRunsInOrderAndReportsEachBeforeTheNextStarts) {
  const std::vector<TestDescriptor> tests = {make("a", passes), make("b", fails),
                                             make("c", passes)};
  const DispatchResult result = run(tests);
  ASSERT_TRUE(result.io.ok());
  EXPECT_FALSE(result.fatal_message);
  EXPECT_THAT(writer.calls, ElementsAre("started a", "log a", "finished a", "started b", "log b",
                                        "finished b", "started c", "log c", "finished c"));
  EXPECT_EQ(tally.passed, 2u);
  EXPECT_EQ(tally.failed, 1u);
  ASSERT_EQ(writer.finished.size(), 3u);
  EXPECT_EQ(writer.finished[2].passed_before, 1u);  // the tally as it stood before c
  EXPECT_EQ(writer.finished[0].output, "hello from a\n");
  EXPECT_EQ(writer.finished[1].outcome.kind, Outcome::kFailed);
  EXPECT_THAT(writer.finished[1].output, ::testing::StartsWith("about to fail\n\nthread 'b' ("));
  EXPECT_THAT(writer.finished[1].output, HasSubstr("assertion failed: 1 + 1 == 3\n"));
  // No time options were given, so no execution time may be attached.
  EXPECT_FALSE(writer.finished[0].exec_time);
}

TEST_F(DispatchTest, OutcomesOfTheWaysATestEnds) {
  const std::vector<TestDescriptor> tests = {
      make("returns_message", returns_message), make("runtime_error", throws_runtime_error),
      make("int", throws_int), make("late", fails_after_success),
      make("failed_then_late", fails_then_fails_late)};
  // One worker and two take different loops in the dispatcher, and the outcomes must be the same
  // through both.
  for (std::uint64_t workers : {1u, 2u}) {
    SCOPED_TRACE(workers);
    config.workers = workers;
    // A fresh writer keeps result_of() from finding the previous round's results and keeps the
    // count at 5.
    writer = RecordingWriter{};
    run(tests);
    ASSERT_EQ(writer.finished.size(), 5u);
    EXPECT_EQ(writer.result_of("returns_message")->outcome.kind, Outcome::kFailed);
    // A returned message is noticed like a raised failure, so the report
    // shows why the test failed.
    EXPECT_THAT(writer.result_of("returns_message")->output,
                HasSubstr(") panicked at dispatch_test.cc:"));
    EXPECT_THAT(writer.result_of("returns_message")->output, HasSubstr(":\nit went wrong\n"));
    const auto* runtime = writer.result_of("runtime_error");
    EXPECT_EQ(runtime->outcome.kind, Outcome::kFailed);
    EXPECT_THAT(runtime->output, HasSubstr("' (")) << "a notice names the thread";
    // An exception is placed at the test's own position from make(), 7:3, while the returned
    // message above is checked for the file name alone.
    EXPECT_THAT(runtime->output, HasSubstr("panicked at dispatch_test.cc:7:3:\n"));
    EXPECT_THAT(runtime->output, HasSubstr("`std::runtime_error`: disk on fire\n"));
    EXPECT_THAT(writer.result_of("int")->output, HasSubstr("`int`\n"));
    const auto* late = writer.result_of("late");
    EXPECT_EQ(late->outcome.kind, Outcome::kFailedMsg);
    EXPECT_EQ(late->outcome.message, "panicked after reporting success");
    // Only an ok result changes: a failure stays what it was.
    EXPECT_EQ(writer.result_of("failed_then_late")->outcome.kind, Outcome::kFailed);
  }
}

// The expected text is looked for in what the test failed with: a returned message, an exception's
// what() or the text of a failed check.
TEST_F(DispatchTest, ExpectedFailuresAreJudgedOnThePayload) {
  auto expect = [](TestDescriptor d, ShouldFail how, std::string_view text = {}) {
    d.should_fail = how;
    d.expected_text = text;
    return d;
  };
  const std::vector<TestDescriptor> tests = {
      expect(make("message_matches", returns_message), ShouldFail::kYesWithText, "went"),
      expect(make("what_matches", throws_runtime_error), ShouldFail::kYesWithText, "on fire"),
      expect(make("int_with_text", throws_int), ShouldFail::kYesWithText, "x"),
      expect(make("int_plain", throws_int), ShouldFail::kYes),
      expect(make("check_wrong_text", fails), ShouldFail::kYesWithText, "2 + 2"),
  };
  run(tests);
  EXPECT_EQ(writer.result_of("message_matches")->outcome.kind, Outcome::kOk);
  EXPECT_EQ(writer.result_of("what_matches")->outcome.kind, Outcome::kOk);
  EXPECT_EQ(writer.result_of("int_plain")->outcome.kind, Outcome::kOk);
  // A thrown int carries no text to search, so the test fails with the type named in place of a
  // message; int_plain, which asks for no text, accepts the same throw.
  EXPECT_EQ(writer.result_of("int_with_text")->outcome.message,
            "expected panic with string value,\n found non-string value: `int`\n"
            "     expected substring: \"x\"");
  // "assertion failed: 1 + 1 == 3" does not contain "2 + 2", so the failure is of the wrong kind
  // and both texts are shown quoted.
  EXPECT_EQ(writer.result_of("check_wrong_text")->outcome.message,
            "panic did not contain expected string\n      panic message: "
            "\"assertion failed: 1 + 1 == 3\"\n expected substring: \"2 + 2\"");
}

TEST_F(DispatchTest, IgnoredAndNotRunTestsAreReportedWithoutRunning) {
  TestDescriptor ignored = make("ignored", passes);
  ignored.ignored = true;
  run({ignored, make("runs", passes)});
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(writer.result_of("ignored")->outcome.kind, Outcome::kIgnored);
  EXPECT_EQ(writer.result_of("runs")->outcome.kind, Outcome::kOk);

  // With run_tests off, start() sends an ignored result for each test without spawning a thread.
  // g_calls is not reset, so it must still be the 1 from the first run, while the fresh tally
  // counts just these two tests.
  config.run_tests = false;
  config.workers = 2;
  writer = RecordingWriter{};
  tally = RunTally{};
  run({make("a", passes), make("b", passes)});
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(tally.ignored, 2u);
}

// Two workers start the tests' threads on the coordinator, three on lanes.
TEST_F(DispatchTest, MultiWorkerRunReportsEveryTestAndKeepsCapturesApart) {
  for (std::uint64_t workers : {2u, 3u}) {
    SCOPED_TRACE(workers);
    config.workers = workers;
    writer = RecordingWriter{};
    tally = RunTally{};
    run({make("a", prints_letters<'a'>), make("b", prints_letters<'b'>), make("c", passes),
         make("d", fails)});
    ASSERT_EQ(writer.finished.size(), 4u);
    EXPECT_EQ(writer.result_of("a")->output, std::string(200, 'a'));
    EXPECT_EQ(writer.result_of("b")->output, std::string(200, 'b'));
    EXPECT_EQ(writer.result_of("c")->output, "hello from c\n");
    EXPECT_EQ(tally.passed, 3u);
    EXPECT_EQ(tally.failed, 1u);
    EXPECT_THAT(writer.calls, Not(::testing::Contains(HasSubstr("long"))));
  }
}

// The slow test passes its 100 ms deadline and ends at about 400 ms. Its deadline is dropped from
// the queue when the notice is given, so no second one follows; the quick test is no longer
// running when its own deadline comes up.
TEST_F(DispatchTest, LongRunningNoticeComesOnceAndOnlyForATestStillRunning) {
  config.workers = 2;
  config.long_running_limit = std::chrono::milliseconds(100);
  run({make("slow", sleeps_400ms), make("quick", passes)});
  EXPECT_THAT(writer.calls, ::testing::Contains("long slow").Times(1));
  EXPECT_THAT(writer.calls, Not(::testing::Contains("long quick")));
  const auto long_at = std::find(writer.calls.begin(), writer.calls.end(), "long slow");
  const auto finished_at = std::find(writer.calls.begin(), writer.calls.end(), "finished slow");
  EXPECT_LT(long_at, finished_at);
}

// The 400 ms sleep is far past the 1 ms limit, yet no notice comes, because the one-worker loop
// waits for the result without a deadline.
TEST_F(DispatchTest, OneWorkerNeverSaysATestRunsLong) {
  config.long_running_limit = std::chrono::milliseconds(1);
  run({make("slow", sleeps_400ms)});
  EXPECT_THAT(writer.calls, Not(::testing::Contains("long slow")));
}

// The failing test's thread is joined before the run stops and nothing else is in flight, so no
// test counts as abandoned.
TEST_F(DispatchTest, FailFastWithOneWorkerStartsNothingAfterTheFirstFailure) {
  config.fail_fast = true;
  const DispatchResult result = run({make("a", passes), make("b", fails), make("c", passes)});
  EXPECT_THAT(writer.calls,
              ElementsAre("started a", "log a", "finished a", "started b", "log b", "finished b"));
  EXPECT_FALSE(result.abandoned_tests);
  EXPECT_EQ(tally.passed + tally.failed, 2u);
}

// The blocked test cannot finish before g_release is set, so the failure is the first result to
// arrive. Both slots were filled by then, and the stop comes before the free one is given to
// "never"; the blocked thread is detached, not joined.
TEST_F(DispatchTest, FailFastWithTwoWorkersAbandonsTestsInFlight) {
  config.fail_fast = true;
  config.workers = 2;
  const DispatchResult result =
      run({make("blocked", blocks_until_released), make("fails", fails), make("never", passes)});
  EXPECT_TRUE(result.abandoned_tests);
  EXPECT_THAT(writer.calls,
              ElementsAre("started blocked", "started fails", "log fails", "finished fails"));
  EXPECT_EQ(g_calls, 0);
  g_release = true;  // let the abandoned thread end before the next test
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// An interrupt, whenever it comes, stops the run like fail fast: nothing
// starts after it. What had finished is reported as it is; what still ran
// is reported failed by the interrupt, and its thread abandoned.
TEST_F(DispatchTest, AnInterruptStartsNothingMoreAndFailsTestsInFlight) {
  struct Case {
    const char* what;
    std::uint64_t workers;
    bool before_dispatch;
    std::vector<TestDescriptor> tests;
    std::vector<std::string> calls;
    std::vector<std::string> cut_short;
    bool abandoned;
  };
  const Case cases[] = {
      {"one worker, mid-test",
       1,
       false,
       {make("a", passes), make("interrupter", interrupts_the_run), make("never", passes)},
       {"started a", "log a", "finished a", "started interrupter", "log interrupter",
        "finished interrupter"},
       {"interrupter"},
       true},
      {"two workers, both busy",
       2,
       false,
       {make("waiting", waits_a_while), make("interrupter", interrupts_the_run),
        make("never", passes)},
       {"started waiting", "started interrupter", "log waiting", "finished waiting",
        "log interrupter", "finished interrupter"},
       {"waiting", "interrupter"},
       true},
      // Whether the coordinator took quick's result before the interrupt or
      // after it, quick finished: it is reported as it is, before the rest.
      {"three workers, one finished",
       3,
       false,
       {make("waiting", waits_a_while), make("interrupter", interrupts_after_quick),
        make("quick", passes)},
       {"started waiting", "started interrupter", "started quick", "log quick", "finished quick",
        "log waiting", "finished waiting", "log interrupter", "finished interrupter"},
       {"waiting", "interrupter"},
       true},
      {"before the first test", 2, true, {make("never", passes)}, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    writer = RecordingWriter{};
    tally = RunTally{};
    Interruption interruption;
    g_interruption = &interruption;
    if (c.before_dispatch) interruption.interrupt(2);
    config.workers = c.workers;
    config.interruption = &interruption;
    const auto board = std::make_shared<Board>();
    g_board = board.get();
    g_quick_id = 2;
    LogRecorder log(writer);
    FanOut events;
    events.add(log);
    events.add(writer);
    const DispatchResult result = dispatch_tests(c.tests, config, board, events, tally);
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(result.abandoned_tests, c.abandoned);
    EXPECT_THAT(writer.calls, ::testing::ElementsAreArray(c.calls));
    EXPECT_EQ(interruption.recorded(), c.before_dispatch ? 2 : 15);
    for (const std::string& name : c.cut_short) {
      ASSERT_NE(writer.result_of(name), nullptr) << name;
      EXPECT_EQ(writer.result_of(name)->outcome.kind, Outcome::kFailedMsg) << name;
      EXPECT_EQ(writer.result_of(name)->outcome.message, interrupted_test_message(15)) << name;
    }
    if (writer.result_of("quick") != nullptr) {
      EXPECT_EQ(writer.result_of("quick")->outcome.kind, Outcome::kOk);
    }
    EXPECT_EQ(tally.failed, c.cut_short.size());
    EXPECT_TRUE(board->in_flight().empty()) << "every test started was reported";
    g_release = true;  // let the abandoned threads end before the next case
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(DispatchTest, WouldBlockRunsTheTestOnTheCallingThread) {
  config.workers = 2;
  // Refuses without ever calling the body, so if the test runs at all, it was the dispatcher that
  // ran it directly.
  config.spawn = [](std::string, std::function<void()>) -> platform::Result<platform::Thread> {
    return platform::Error::custom(platform::ErrorKind::WouldBlock, "operation would block");
  };
  run({make("here", records_thread)});
  EXPECT_EQ(g_thread_id, platform::current_thread_id());
  EXPECT_EQ(writer.result_of("here")->outcome.kind, Outcome::kOk);
  EXPECT_EQ(writer.result_of("here")->output, "ran");
  EXPECT_EQ(current_capture(), nullptr) << "the calling thread's capture is put back";
}

// With more than two workers the threads are made on the workers' lanes:
// the coordinator learns of the error as it would of a result, and stops
// there. With fewer it makes them itself.
TEST_F(DispatchTest, OtherSpawnErrorsStopTheRun) {
  config.spawn = [](std::string, std::function<void()>) -> platform::Result<platform::Thread> {
    return platform::Error::custom(platform::ErrorKind::OutOfMemory, "no room");
  };
  for (std::uint64_t workers : {1u, 2u, 3u}) {
    SCOPED_TRACE(workers);
    config.workers = workers;
    writer = RecordingWriter{};
    const DispatchResult result = run({make("a", passes), make("b", passes), make("c", passes)});
    ASSERT_TRUE(result.fatal_message);
    EXPECT_EQ(*result.fatal_message, "failed to spawn thread to run test: no room");
    ASSERT_FALSE(writer.calls.empty());
    EXPECT_EQ(writer.calls.front(), "started a");
    EXPECT_THAT(writer.calls, ::testing::Each(::testing::StartsWith("started ")));
    if (workers == 1) {
      EXPECT_THAT(writer.calls, ElementsAre("started a"));
    }
    EXPECT_EQ(g_calls, 0);
  }
}

TEST_F(DispatchTest, ReportErrorStopsTheRun) {
  // The writer notes the call before failing it, so "finished a" is in the list although the
  // report failed. The error ends the run before b starts.
  writer.fail_on = "finished a";
  const DispatchResult result = run({make("a", passes), make("b", passes)});
  EXPECT_FALSE(result.io.ok());
  EXPECT_EQ(result.io.error().kind(), platform::ErrorKind::BrokenPipe);
  EXPECT_THAT(writer.calls, ElementsAre("started a", "log a", "finished a"));
}

// Output and failure notices from a thread that the test itself started must land in that test's
// capture. The helper has no name, so its notice says '<unnamed>' and not the test's name.
TEST_F(DispatchTest, HelperThreadsShareTheTestsCapture) {
  run({make("prints", helper_thread_prints), make("fails", helper_thread_fails)});
  EXPECT_EQ(writer.result_of("prints")->output, "from the helper\n");
  const auto* failed = writer.result_of("fails");
  EXPECT_EQ(failed->outcome.kind, Outcome::kFailed);
  EXPECT_THAT(failed->output, HasSubstr("\nthread '<unnamed>' ("));
  EXPECT_THAT(failed->output, HasSubstr("helper gave up\n"));
}

TEST_F(DispatchTest, TimesAreMeasuredAndSlowTestsFailWithErrorOnExcess) {
  TimeOptions time;
  time.error_on_excess = true;
  // The 400 ms sleep exceeds both limits, so with error_on_excess the slow test's success becomes
  // kTimeFailed. The failing check keeps kFailed and is not listed among the time failures.
  time.unit = {std::chrono::milliseconds(10), std::chrono::milliseconds(100)};
  config.time = time;
  run({make("slow", sleeps_400ms), make("quick", passes), make("fails", fails)});
  ASSERT_TRUE(writer.result_of("slow")->exec_time);
  EXPECT_GE(*writer.result_of("slow")->exec_time, std::chrono::milliseconds(400));
  EXPECT_EQ(writer.result_of("slow")->outcome.kind, Outcome::kTimeFailed);
  EXPECT_EQ(writer.result_of("quick")->outcome.kind, Outcome::kOk);
  EXPECT_EQ(writer.result_of("fails")->outcome.kind, Outcome::kFailed);
  EXPECT_EQ(tally.time_failures.size(), 1u);
}

const char* state_word(Board::State state) {
  switch (state) {
    case Board::State::kWaiting:
      return "waiting";
    case Board::State::kRunning:
      return "running";
    case Board::State::kQueued:
      return "queued";
    case Board::State::kReported:
      return "reported";
  }
  return "?";
}

// Records, at each event, the test's state on the board and whether it is
// in flight there.
class BoardLook : public RunEvents {
 public:
  explicit BoardLook(const Board& board) : board_(board) {}
  IoStatus test_started(const TestDescriptor& desc) override { return look("started", desc); }
  IoStatus test_finished(const CompletedTest& t, const RunTally&) override {
    return look("finished", *t.desc);
  }
  std::vector<std::string> seen;

 private:
  IoStatus look(const char* event, const TestDescriptor& desc) {
    const std::size_t id = static_cast<std::size_t>(&desc - board_.tests().data());
    const auto in_flight = board_.in_flight();
    const bool listed = std::find(in_flight.begin(), in_flight.end(), id) != in_flight.end();
    seen.push_back(std::string(event) + " " + std::string(desc.name) + " " +
                   state_word(board_.state(id)) + (listed ? " in flight" : ""));
    return {};
  }
  const Board& board_;
};

// A crash of the process while a result waits for the coordinator is not the
// finished test's: the worker queues the result on the board before it
// sends it (after what the test left for its thread's end, which is still
// the test), and it stays queued until the coordinator, having waited for
// the worker's thread, reports it. A started test is in flight until then.
TEST_F(DispatchTest, TheBoardFollowsEachTestFromItsStartToItsReport) {
  TestDescriptor ignored = make("ignored", passes);
  ignored.ignored = true;
  const std::vector<TestDescriptor> tests = {make("a", passes), make("b", fails), ignored,
                                             make(kLooksLate, looks_at_its_mark_late)};
  for (std::uint64_t workers : {1u, 2u}) {
    SCOPED_TRACE(workers);
    config.workers = workers;
    writer = RecordingWriter{};
    const auto board = std::make_shared<Board>();
    g_board = board.get();
    g_looks_late_id = 3;
    // What each worker thread's test shows on the board as the thread ends.
    std::mutex mutex;
    std::vector<std::string> at_thread_end;
    config.spawn = [&](std::string name, std::function<void()> body) {
      return platform::spawn_thread(name, [&, name, body] {
        body();
        std::size_t id = 0;
        while (tests[id].name != name) ++id;
        const std::lock_guard<std::mutex> lock(mutex);
        at_thread_end.push_back(name + " " + state_word(g_board->state(id)));
      });
    };
    BoardLook look(*board);
    FanOut events;
    events.add(look);
    events.add(writer);
    ASSERT_TRUE(dispatch_tests(tests, config, board, events, tally).io.ok());
    EXPECT_THAT(at_thread_end,
                ::testing::UnorderedElementsAre("a queued", "b queued", "looks_late queued"));
    for (const TestDescriptor& desc : tests) {
      const std::string name(desc.name);
      EXPECT_THAT(look.seen, ::testing::Contains("started " + name + " running in flight"));
      EXPECT_THAT(look.seen, ::testing::Contains("finished " + name + " reported"));
    }
    EXPECT_EQ(writer.result_of(kLooksLate)->outcome.kind, Outcome::kOk);
    EXPECT_TRUE(board->in_flight().empty());
  }
}

// Each run has a board of its own, which its abandoned workers keep alive:
// what they mark there as they end never says that a test of a later run
// has finished.
TEST_F(DispatchTest, AnAbandonedWorkerMarksOnlyItsOwnRunsBoard) {
  config.fail_fast = true;
  config.workers = 2;
  const auto abandoned = std::make_shared<Board>();
  FanOut events;
  events.add(writer);
  ASSERT_TRUE(dispatch_tests({make("blocked", blocks_until_released), make("fails", fails)}, config,
                             abandoned, events, tally)
                  .abandoned_tests);
  g_abandoned_board = abandoned.get();

  config = DispatchConfig{};
  writer = RecordingWriter{};
  const auto board = std::make_shared<Board>();
  g_board = board.get();
  ASSERT_TRUE(
      dispatch_tests({make("again", outlives_an_abandoned_worker)}, config, board, events, tally)
          .io.ok());
  EXPECT_EQ(writer.result_of("again")->outcome.kind, Outcome::kOk)
      << writer.result_of("again")->output;
}

TEST_F(DispatchTest, BenchmarksRunOnceAsTestsOrAfterAllTestsWhenMeasured) {
  TestDescriptor bench;
  bench.name = "bench";
  bench.bench_fn = measured_bench;
  // With run_benchmarks off, the benchmark is queued with the tests and not measured, so it ends
  // as a plain kOk.
  run({bench, make("test", passes)});
  EXPECT_EQ(writer.result_of("bench")->outcome.kind, Outcome::kOk);

  // Now the benchmark is measured: although listed first, it goes to a separate queue that runs
  // after the tests, one at a time whatever the worker count. Turning run_tests off makes the test
  // ignored but does not touch measured benchmarks.
  config.run_benchmarks = true;
  config.run_tests = false;
  config.workers = 2;
  writer = RecordingWriter{};
  run({bench, make("test", passes)});
  EXPECT_THAT(writer.calls, ElementsAre("started test", "log test", "finished test",
                                        "started bench", "log bench", "finished bench"));
  EXPECT_EQ(writer.result_of("test")->outcome.kind, Outcome::kIgnored);
  EXPECT_EQ(writer.result_of("bench")->outcome.kind, Outcome::kBench);
  // The figures differ from run to run, so just the fixed part of the message is compared.
  EXPECT_THAT(writer.result_of("bench")->outcome.message, HasSubstr(" ns/iter (+/- "));
}

// A failed test runs again, on a new thread named after it, until it passes
// or has no attempt left; the events hear of each failed attempt, and the
// result alone counts, with the attempts before it.
TEST_F(DispatchTest, RetriesRunAFailedTestAgainUntilItPassesOrHasNoAttemptLeft) {
  struct Case {
    int failing;
    Outcome::Kind outcome;
    std::size_t failed_attempts;
  };
  for (const Case c : {Case{2, Outcome::kOk, 2}, Case{100, Outcome::kFailed, 2}}) {
    for (const std::uint64_t workers : {1u, 3u}) {
      SCOPED_TRACE(std::to_string(c.failing) + " failing, " + std::to_string(workers) + " workers");
      tally = RunTally{};
      writer = RecordingWriter{};
      g_attempts = 0;
      g_failing = c.failing;
      config.workers = workers;
      config.retries = 2;
      ASSERT_TRUE(run({make("flaky", fails_at_first), make("b", passes)}).io.ok());
      EXPECT_EQ(g_attempts.load(), 3);
      const auto flaky_calls = [&] {
        std::vector<std::string> calls;
        for (const std::string& call : writer.calls) {
          if (call.ends_with("flaky") || call.find("flaky ") != std::string::npos) {
            calls.push_back(call);
          }
        }
        return calls;
      };
      EXPECT_THAT(flaky_calls(), ElementsAre("started flaky", "retried flaky 1", "retried flaky 2",
                                             "log flaky", "finished flaky"));
      const auto* result = writer.result_of("flaky");
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->outcome.kind, c.outcome);
      ASSERT_EQ(result->failed_outputs.size(), c.failed_attempts);
      EXPECT_THAT(result->failed_outputs[0], ::testing::StartsWith("attempt 1 on flaky\n"));
      EXPECT_THAT(result->failed_outputs[0], HasSubstr("failed attempt 1\n"));
      EXPECT_THAT(result->failed_outputs[1], ::testing::StartsWith("attempt 2 on flaky\n"));
      EXPECT_THAT(result->output, ::testing::StartsWith("attempt 3 on flaky\n"));
      EXPECT_EQ(tally.passed, c.outcome == Outcome::kOk ? 2u : 1u);
      EXPECT_EQ(tally.failed, c.outcome == Outcome::kOk ? 0u : 1u);
      EXPECT_EQ(tally.flaky, c.outcome == Outcome::kOk ? 1u : 0u);
    }
  }
}

// Fail fast decides on a test's last attempt: one that passes on a retry
// lets the run go on; one that fails every attempt stops it.
TEST_F(DispatchTest, FailFastWaitsForTheRetries) {
  g_attempts = 0;
  g_failing = 1;
  config.fail_fast = true;
  config.retries = 1;
  ASSERT_TRUE(run({make("flaky", fails_at_first), make("b", fails), make("c", passes)}).io.ok());
  EXPECT_THAT(writer.calls,
              ElementsAre("started flaky", "retried flaky 1", "log flaky", "finished flaky",
                          "started b", "retried b 1", "log b", "finished b"));
  EXPECT_EQ(tally.flaky, 1u);
  EXPECT_EQ(tally.failed, 1u);
  EXPECT_EQ(tally.cut_short_by, "the run stopped at the first failure (fail fast)");
}

}  // namespace
}  // namespace runner
