#include "runner/crash_recorder.h"

#include <cstdio>
#include <cstdlib>

#include "platform/exit_hook.h"
#include "platform/process.h"
#include "runner/abandoned_exit.h"
#include "runner/isolation.h"
#include "runner/notice.h"

namespace runner {
namespace {

// How long the handler waits for the coordinator to publish the event it is
// in: writing a report line to a reader that stopped reading may never end.
constexpr unsigned kHandOverMs = 2000;

std::atomic<CrashRecorder*> g_recorder{nullptr};

// The status of a run that a test's exit cut short: the run's failure.
constexpr int kExitedStatus = 101;

// How long an exit after the run's end leaves the runner to end the
// process itself: far longer than the abandoned tests' clean-up takes.
constexpr unsigned kRunnerEndMs = 30000;

[[noreturn]] void wait_for_the_end() noexcept {
  for (;;) platform::crash_pause_ms(1000);
}

void on_crash(const platform::CrashCause& cause) noexcept {
  CrashRecorder* recorder = g_recorder.load();
  if (recorder == nullptr) return;
  // An exit being turned into a crash ending ends the process itself.
  if (!recorder->claim()) wait_for_the_end();
  recorder->stop_coordinator();
  recorder->write_crash(cause.text);
}

// An exit() or quick_exit() while the recorder is installed. The runner's
// own exit comes only after the recorder is gone, so this is test code (or
// a thread a test left behind), but for a table's on_abandoned_exit handler
// on the coordinator after the run's end.
void on_exit_call(const platform::CrashCause& cause) noexcept {
  CrashRecorder* recorder = g_recorder.load();
  if (recorder == nullptr) return;
  switch (recorder->stage()) {
    case CrashRecorder::Stage::kBefore:
      return;
    case CrashRecorder::Stage::kEnded: {
      // The report is whole; the runner ends the process once it has put
      // right what abandoned tests left, with the status the report gives.
      // Should the runner's own exit wait for this one (a C library that
      // lets one exit at a time), this one ends it after a while instead.
      const int status = recorder->ended_status();
      if (!recorder->on_coordinator()) platform::crash_pause_ms(kRunnerEndMs);
      std::_Exit(status);
    }
    case CrashRecorder::Stage::kRunning:
      break;
  }
  if (!recorder->claim()) wait_for_the_end();
  platform::kill_running_children();
  // What the tests printed past the capture would have been flushed by the
  // exit itself, after this hook.
  std::fflush(nullptr);
  recorder->stop_coordinator();
  recorder->write_crash(cause.text);
  // The tests in flight are abandoned, as an interrupt abandons them.
  run_abandoned_exit_handlers();
  platform::stop_running_children(kChildStopGrace);
  std::_Exit(kExitedStatus);
}

// The notice of a test in flight, in the shape of every failure notice.
// Rendered on the coordinating thread, which does not know the id of the
// test's thread: the head names the test alone.
std::string crash_notice(const TestDescriptor& desc) {
  std::string text = notice_head(desc.name, std::nullopt,
                                 Location{desc.source_file, desc.start_line, desc.start_col});
  text += crash_message(crash_cause_placeholder());
  text += "\n";
  return text;
}

}  // namespace

CrashRecorder::CrashRecorder(RunEvents& inner, std::shared_ptr<const Board> board,
                             std::vector<CrashTarget> targets, bool show_output,
                             std::size_t table_size)
    : inner_(inner),
      board_(std::move(board)),
      targets_(std::move(targets)),
      show_output_(show_output),
      table_size_(table_size),
      coordinator_(platform::crash_thread_token()),
      start_(std::chrono::steady_clock::now()) {}

IoStatus CrashRecorder::begin_run(std::uint64_t test_count,
                                  std::optional<std::uint64_t> shuffle_seed) {
  enter();
  stage_.store(Stage::kRunning);
  start_ = std::chrono::steady_clock::now();
  tally_.total = test_count;
  // Every test of the table not selected is filtered out, so a crash in the
  // first test already counts them.
  if (table_size_ >= test_count) tally_.filtered_out = table_size_ - test_count;
  const IoStatus s = inner_.begin_run(test_count, shuffle_seed);
  leave(s.ok());
  return s;
}

IoStatus CrashRecorder::test_started(const TestDescriptor& desc) {
  enter();
  const IoStatus s = inner_.test_started(desc);
  leave(s.ok());
  return s;
}

IoStatus CrashRecorder::test_running_long(const TestDescriptor& desc) {
  enter();
  const IoStatus s = inner_.test_running_long(desc);
  leave(false);
  return s;
}

IoStatus CrashRecorder::test_retried(const CompletedTest& attempt) {
  enter();
  const IoStatus s = inner_.test_retried(attempt);
  leave(s.ok());
  return s;
}

IoStatus CrashRecorder::test_finished(const CompletedTest& test, const RunTally& before) {
  enter();
  const IoStatus s = inner_.test_finished(test, before);
  if (s) {
    tally_.total = before.total;
    tally_.filtered_out = before.filtered_out;
    // Only what the sections show is kept: failures always, passes with
    // their output only when passing output is shown. The output is shared
    // with the result, not copied.
    CompletedTest kept{test.id, test.desc, test.outcome, test.exec_time, {}};
    // A flaky test counts as such in the summary; its attempts' outputs
    // are shown nowhere at the end.
    if (test.flaky()) kept.failed_attempts.resize(test.failed_attempts.size());
    const bool passed = test.outcome.kind == Outcome::kOk;
    if (!passed || show_output_) kept.stdout_bytes = test.stdout_bytes;
    tally_.add(std::move(kept));
    if (!show_output_) tally_.successes.clear();
    tally_.ignores.clear();
  }
  leave(s.ok());
  return s;
}

IoStatus CrashRecorder::end_run(const RunTally& tally) {
  enter();
  const IoStatus s = inner_.end_run(tally);
  // Nothing is left to write, whatever the run's end: a crash now only ends
  // the process.
  ended_status_.store(s && tally.succeeded() ? 0 : kExitedStatus);
  stage_.store(Stage::kEnded);
  previous_ = std::move(current_);
  current_ = std::make_unique<Published>();
  published_.store(current_.get(), std::memory_order_release);
  in_event_.store(false);
  return s;
}

void CrashRecorder::enter() noexcept {
  in_event_.store(true);
  if (crashing_.load()) {
    for (;;) platform::crash_pause_ms(1000);  // the process is about to end
  }
}

void CrashRecorder::leave(bool changed) {
  if (changed) publish();
  in_event_.store(false);
}

void CrashRecorder::publish() {
  std::unique_ptr<Published> next = render();
  previous_ = std::move(current_);
  current_ = std::move(next);
  published_.store(current_.get(), std::memory_order_release);
}

std::unique_ptr<CrashRecorder::Published> CrashRecorder::render() {
  auto published = std::make_unique<Published>();
  std::vector<CompletedTest> crashed;
  for (const std::size_t id : board_->in_flight()) {
    const TestDescriptor& desc = board_->tests()[id];
    // Whether the test was running is only known at the crash: its message
    // is chosen then, the same in every ending.
    const std::string message = crash_message_placeholder(crashed.size());
    crashed.push_back({id, &desc, Outcome{Outcome::kFailedMsg, message}, std::nullopt, {}});
    published->in_flight.push_back(id);
    published->notices.emplace_back().add_text(crash_notice(desc));
  }
  published->finished = std::make_unique<bool[]>(crashed.size());
  // The tally as it would end: the crashed tests folded in for the render,
  // taken out again after.
  const std::size_t failures = tally_.failures.size();
  for (const CompletedTest& test : crashed) tally_.add(test);
  tally_.elapsed = std::chrono::steady_clock::now() - start_;
  // A run cut short fails even with no test in flight (an exit by a thread
  // that a finished test left behind).
  tally_.interrupted = true;
  for (const CrashTarget& target : targets_) {
    target.source->render_crash_ending(crashed, tally_, published->endings.emplace_back());
  }
  tally_.interrupted = false;
  tally_.failed -= crashed.size();
  tally_.failures.resize(failures);
  return published;
}

bool CrashRecorder::on_coordinator() const noexcept {
  return platform::crash_thread_token() == coordinator_;
}

void CrashRecorder::stop_coordinator() noexcept {
  crashing_.store(true);
  if (platform::crash_thread_token() == coordinator_) return;
  for (unsigned waited = 0; waited < kHandOverMs && in_event_.load(); ++waited) {
    platform::crash_pause_ms(1);
  }
}

std::span<const bool> CrashRecorder::read_finished(const Published& published) const noexcept {
  const std::size_t count = published.in_flight.size();
  for (std::size_t i = 0; i < count; ++i) {
    published.finished[i] = board_->finished(published.in_flight[i]);
  }
  return {published.finished.get(), count};
}

void CrashRecorder::write_crash(std::string_view cause) const noexcept {
  const Published* published = published_.load(std::memory_order_acquire);
  if (published == nullptr) return;
  if (const CrashEraser* eraser = eraser_.load()) {
    eraser->erase_for_crash([](std::string_view piece) noexcept {
      platform::crash_write(platform::crash_stdout(), piece);
    });
  }
  const std::span<const bool> finished = read_finished(*published);
  const auto to_stderr = [](std::string_view piece) noexcept {
    platform::crash_write(platform::crash_stderr(), piece);
  };
  // A test that had finished printed nothing more: its output went with
  // its result.
  for (std::size_t i = 0; i < published->notices.size(); ++i) {
    if (finished[i]) continue;
    board_->write_capture(published->in_flight[i], to_stderr);
    published->notices[i].write(cause, to_stderr);
  }
  for (std::size_t i = 0; i < targets_.size() && i < published->endings.size(); ++i) {
    platform::ReportFile* file = targets_[i].file;
    published->endings[i].write(cause, finished, [file](std::string_view piece) {
      if (file != nullptr) {
        file->crash_write_all(piece);
      } else {
        platform::crash_write(platform::crash_stdout(), piece);
      }
    });
  }
  for (const CrashTarget& target : targets_) {
    if (target.file != nullptr) target.file->crash_commit();
  }
}

std::string CrashRecorder::crash_text(std::string_view cause) const {
  const Published* published = published_.load(std::memory_order_acquire);
  if (published == nullptr) return "";
  const std::span<const bool> finished = read_finished(*published);
  std::string text;
  for (std::size_t i = 0; i < published->notices.size(); ++i) {
    if (!finished[i]) text += published->notices[i].str(cause);
  }
  for (const Ending& ending : published->endings) text += ending.str(cause, finished);
  return text;
}

InstalledCrashRecorder::InstalledCrashRecorder(RunEvents& inner, std::shared_ptr<const Board> board,
                                               std::vector<CrashTarget> targets, bool show_output,
                                               std::size_t table_size)
    : inner_(inner),
      recorder_(std::make_unique<CrashRecorder>(inner, std::move(board), std::move(targets),
                                                show_output, table_size)) {
  g_recorder.store(recorder_.get());
  if (!platform::install_crash_handler(on_crash)) {
    g_recorder.store(nullptr);
    recorder_.reset();
    return;
  }
  // Without the hook an exit still ends the run as it always did.
  (void)platform::install_exit_hook(on_exit_call);
}

InstalledCrashRecorder::~InstalledCrashRecorder() {
  if (!recorder_) return;
  (void)platform::install_exit_hook(nullptr);
  g_recorder.store(nullptr);
  // A handler already under way keeps using it until the process is gone.
  if (recorder_->crashing()) (void)recorder_.release();
}

}  // namespace runner
