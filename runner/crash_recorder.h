// Finishes the run's reports when the process crashes while tests run.
//
// The recorder stands between the run and its fan-out of consumers. After
// each event that changes how the report would end (a test starting or
// finishing, the run beginning or ending) it asks every report consumer for
// its ending (report/ending.h) with the tests now in flight failed, renders
// the crash notice for them, and publishes the lot with one atomic pointer
// swap. When the process then gets a fatal signal (platform/crash.h), the
// handler waits for an event the coordinator is in the middle of to be
// published (unless the coordinator is the thread that crashed), stops the
// coordinator at its next event, writes the notice to standard error and
// each ending to its place (the console, the XML_OUTPUT_FILE document), and
// the process dies by the signal.
//
// The tests in flight, and which of them had already finished on their
// worker threads, are the run's board (runner/board.h), which the
// dispatcher keeps and the recorder only reads. A test in flight may have
// finished, its result waiting for the coordinator: the crash is not its,
// and the handler says so. Such a test gets no notice, and its
// message in every ending says it finished before its result was reported;
// it still counts as failed, since its result is lost with the process.
//
// An exit() or quick_exit() by code other than the runner's while tests run
// (platform/exit_hook.h) ends the run the same way, with the exit as the
// cause ("exit(0)"): the products are killed, the endings written, the
// table's on_abandoned_exit handlers run, and the process ends with status
// 101, whatever status the exit asked for. An exit after the run's end,
// while the runner puts right what abandoned tests left, waits for the
// runner to end the process with the status its report gives (and ends it
// so itself should the runner not, 30 seconds on).
#pragma once

#include "platform/requires_cxx20.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/crash.h"
#include "runner/board.h"
#include "runner/events.h"
#include "runner/report/ending.h"
#include "runner/report/xml_output_file.h"

namespace runner {

// A report to finish: whose ending, and where it goes.
struct CrashTarget {
  const CrashEndingSource* source = nullptr;
  platform::ReportFile* file = nullptr;  // none: standard output
};

class CrashRecorder final : public RunEvents {
 public:
  // Passes every event to `inner` (the fan-out of the run's consumers), then
  // renders the endings of `targets` (which must outlive the recorder) for
  // the tests in flight on `board`, the run's board, which the dispatcher
  // has brought up to date before each event. `show_output` keeps passing
  // tests' output, which the sections then show. `table_size`, the tests of
  // the whole table, gives the filtered-out count from the start of the run
  // (0: learnt from the first result).
  CrashRecorder(RunEvents& inner, std::shared_ptr<const Board> board,
                std::vector<CrashTarget> targets, bool show_output, std::size_t table_size = 0);

  IoStatus begin_listing() override { return inner_.begin_listing(); }
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override {
    return inner_.list_entry(desc, kind_word);
  }
  IoStatus end_listing(const ListTally& tally) override { return inner_.end_listing(tally); }
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_running_long(const TestDescriptor& desc) override;
  // The test stays in flight; the endings are rendered again, since the
  // trace's has its failed attempt.
  IoStatus test_retried(const CompletedTest& attempt) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

  // What the handler erases before it writes (the status line), set before
  // the run begins; none by default.
  void erase_first(const CrashEraser* eraser) { eraser_.store(eraser); }

  // What the handler writes for `cause` now, all in one text: the notices,
  // then each target's ending in order. For tests.
  std::string crash_text(std::string_view cause) const;

  // Writes the published notice and endings for `cause` and finishes the
  // report files. Called by the crash handler; async-signal-safe.
  void write_crash(std::string_view cause) const noexcept;

  // The handler's side of the hand-over with the coordinator: stops the
  // coordinator at its next event and, unless the crashing thread is the
  // coordinator, waits (a few seconds at most) for the event it is in to be
  // published. Async-signal-safe.
  void stop_coordinator() noexcept;

  // Whether a crash handler has started using the recorder.
  bool crashing() const { return crashing_.load(); }

  // Where the run stands, for the exit hook: before its first event, between
  // begin_run and end_run, or after end_run.
  enum class Stage { kBefore, kRunning, kEnded };
  Stage stage() const noexcept { return stage_.load(); }
  // The status the report gives, once the run has ended: 0 or 101.
  int ended_status() const noexcept { return ended_status_.load(); }
  // Whether the calling thread is the coordinating thread. Async-signal-safe.
  bool on_coordinator() const noexcept;

  // Makes the caller the one that writes the crash ending: true for the
  // first caller only (a crash and an exit, or two exits, may come at once).
  // Async-signal-safe.
  bool claim() noexcept { return !claimed_.exchange(true); }

 private:
  // What the handler writes, rendered ahead.
  struct Published {
    // The tests in flight, by their slots on the board. To standard error,
    // one a test in flight that was still running, each after what that
    // test printed so far.
    std::vector<std::size_t> in_flight;
    std::vector<Ending> notices;
    std::vector<Ending> endings;  // one per target
    // Room for the handler's reading of which tests in flight had finished,
    // one a test: read once, so that the notices and every ending agree.
    // Only one handler ever runs (platform/crash.h).
    std::unique_ptr<bool[]> finished;
  };

  // Fills `published.finished` from the board. Async-signal-safe.
  std::span<const bool> read_finished(const Published& published) const noexcept;

  // Each event goes through these: enter waits forever once the process
  // crashes (it is about to end); leave publishes when `changed`.
  void enter() noexcept;
  void leave(bool changed);
  void publish();
  std::unique_ptr<Published> render();

  RunEvents& inner_;
  std::shared_ptr<const Board> board_;
  std::vector<CrashTarget> targets_;
  bool show_output_;
  std::size_t table_size_;
  std::uint64_t coordinator_;
  std::chrono::steady_clock::time_point start_;
  RunTally tally_;  // counts and the lists the sections show

  std::atomic<bool> in_event_{false};
  std::atomic<bool> crashing_{false};
  std::atomic<bool> claimed_{false};
  std::atomic<Stage> stage_{Stage::kBefore};
  std::atomic<int> ended_status_{0};
  std::atomic<const Published*> published_{nullptr};
  std::atomic<const CrashEraser*> eraser_{nullptr};
  // The published one and the one before: a handler may still be reading
  // the one before when the coordinator publishes again.
  std::unique_ptr<Published> current_;
  std::unique_ptr<Published> previous_;
};

// The process's crash recorder for one run: made over `inner` with the crash
// handler installed, and taken away again by the destructor (a crash after
// the run then ends the process without a report). Made by the runner in the
// process that owns the reports, never in the child of a test run in a
// process of its own.
class InstalledCrashRecorder {
 public:
  InstalledCrashRecorder(RunEvents& inner, std::shared_ptr<const Board> board,
                         std::vector<CrashTarget> targets, bool show_output,
                         std::size_t table_size);
  InstalledCrashRecorder(const InstalledCrashRecorder&) = delete;
  InstalledCrashRecorder& operator=(const InstalledCrashRecorder&) = delete;
  ~InstalledCrashRecorder();

  // Where the run sends its events: the recorder, or `inner` itself when
  // the handler could not be installed.
  RunEvents& events() { return recorder_ ? *recorder_ : inner_; }

  // `eraser` (which must outlive the run) is taken away first when the
  // process crashes; nothing when no handler could be installed.
  void erase_first(const CrashEraser& eraser) {
    if (recorder_) recorder_->erase_first(&eraser);
  }

 private:
  RunEvents& inner_;
  std::unique_ptr<CrashRecorder> recorder_;
};

}  // namespace runner
