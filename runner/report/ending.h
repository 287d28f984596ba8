// A report's ending rendered ahead of time: the bytes a consumer of the run
// would still write if the tests now in flight ended failed by a crash and
// the run ended at once.
//
// Two things are only known when the crash happens, so the ending is kept
// as segments: literal text; the cause (written where the rendered text had
// crash_cause_placeholder()); each crashed test's message (written where it
// had crash_message_placeholder(i)), which says whether the test was running
// or had already finished and only its result was still on its way; and a
// prefix of a GrowingText that the writer keeps anyway (the JUnit
// document's finished test cases, whose outputs become CDATA as they are
// written), so that an ending costs what the tests in flight and the summary
// cost, not the whole run. Writing an ending allocates nothing and takes no
// lock: the crash handler does it.
#pragma once

#include "platform/requires_cxx20.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/escape.h"
#include "runner/report/growing_text.h"
#include "runner/report/sink.h"
#include "runner/result.h"

namespace runner {

// What a report shows in place of the cause when it is rendered ahead: ASCII
// that every format's escaping leaves alone, with a part drawn at random for
// the process so that a test's own output does not hold it by chance.
std::string_view crash_cause_placeholder();

// What a report shows in place of the failure message of the `test`-th
// crashed test when it is rendered ahead (render_crash_ending's `crashed`,
// counted from 0): ASCII that every format's escaping leaves alone, like the
// cause's placeholder.
std::string crash_message_placeholder(std::size_t test);

// The failure message of a test that was running when the process crashed:
// "the test process crashed with {cause} while this test ran".
std::string crash_message(std::string_view cause);

// The failure message of a test that had finished when the process crashed,
// its result lost on the way to the report:
// "the test process crashed with {cause} after this test finished, before
// its result was reported".
std::string finished_crash_message(std::string_view cause);

// The pieces of both messages, around the cause: what Ending::write puts in
// place of a message placeholder. No format escapes any of their bytes.
inline constexpr std::string_view kCrashMessageHead = "the test process crashed with ";
inline constexpr std::string_view kCrashMessageRunning = " while this test ran";
inline constexpr std::string_view kCrashMessageFinished =
    " after this test finished, before its result was reported";

class Ending {
 public:
  // Appends `text`; every crash_cause_placeholder() in it becomes the cause,
  // every crash_message_placeholder(i) the i-th crashed test's message.
  void add_text(std::string_view text);
  // Appends `text` as it was at `length`; it must outlive the ending.
  void add_shared(const GrowingText& text, GrowingText::Length length);
  // Appends a test's output, which the ending then shares.
  void add_output(const CapturedOutput& output);
  // Appends the first `count` lines of `kept` and the lines of `more`,
  // sorted together by their keys when the ending is written. The lines of
  // `kept` must outlive the ending, as `text` must for add_shared.
  void add_sorted(const GrowingLines& kept, std::size_t count,
                  std::vector<GrowingLines::Line> more);
  // Keeps `owner` (of texts the ending shares) alive as long as the ending.
  void keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }
  bool empty() const { return segments_.empty(); }

  // Calls `out` with each piece in order: `cause` for each cause
  // placeholder, and for the i-th test's message placeholder
  // finished_crash_message(cause) when `finished[i]` is true, else
  // crash_message(cause) (also for an i beyond `finished`).
  // Async-signal-safe when `out` is.
  template <typename Out>
  void write(std::string_view cause, std::span<const bool> finished, Out&& out) const noexcept {
    for (const Segment& segment : segments_) {
      switch (segment.kind) {
        case Segment::kText:
          out(std::string_view(text_).substr(segment.begin, segment.length));
          break;
        case Segment::kCause:
          out(cause);
          break;
        case Segment::kMessage: {
          const bool done = segment.begin < finished.size() && finished[segment.begin];
          out(kCrashMessageHead);
          out(cause);
          out(done ? kCrashMessageFinished : kCrashMessageRunning);
          break;
        }
        case Segment::kShared: {
          char buffer[2048];  // for the outputs' CDATA: the handler's stack is small
          segment.shared->for_each_piece(segment.shared_length, buffer, out);
          break;
        }
        case Segment::kOutput:
          out(segment.output.view());
          break;
        case Segment::kSorted:
          sorted_[segment.begin].write(out);
          break;
      }
    }
  }
  // The same with every crashed test running.
  template <typename Out>
  void write(std::string_view cause, Out&& out) const noexcept {
    write(cause, {}, out);
  }

  // The ending as one string, for tests and for checks.
  std::string str(std::string_view cause, std::span<const bool> finished = {}) const;

 private:
  // Lines sorted when written, in room made for their order ahead.
  struct Sorted {
    const GrowingLines* kept = nullptr;
    std::size_t count = 0;
    std::vector<GrowingLines::Line> more;
    std::unique_ptr<const GrowingLines::Line*[]> order;  // count + more.size()
    template <typename Out>
    void write(Out&& out) const noexcept {
      std::size_t n = 0;
      kept->for_each(count, [&](const GrowingLines::Line& line) { order[n++] = &line; });
      for (const GrowingLines::Line& line : more) order[n++] = &line;
      // string_view compares bytes as unsigned.
      std::sort(
          order.get(), order.get() + n,
          [](const GrowingLines::Line* a, const GrowingLines::Line* b) { return a->key < b->key; });
      for (std::size_t i = 0; i < n; ++i) out(std::string_view(order[i]->text));
    }
  };
  struct Segment {
    enum Kind { kText, kCause, kMessage, kShared, kOutput, kSorted };
    Kind kind = kText;
    // Into text_ with kText; the test's index with kMessage; into sorted_
    // with kSorted.
    std::size_t begin = 0;
    std::size_t length = 0;
    const GrowingText* shared = nullptr;
    CapturedOutput output;              // with kOutput
    GrowingText::Length shared_length;  // with kShared
  };
  void add_literal(std::string_view text);

  std::string text_;
  std::vector<Segment> segments_;
  std::vector<Sorted> sorted_;
  std::vector<std::shared_ptr<const void>> owners_;
};

// A sink that appends what a writer writes to an ending, colours left out:
// the way a writer renders its ending with the code of its events.
class EndingSink : public Sink {
 public:
  explicit EndingSink(Ending& ending) : ending_(ending) {}
  platform::Status write(std::string_view bytes) override;
  platform::Status write_output(const CapturedOutput& output) override;
  platform::Status flush() override { return {}; }

 private:
  Ending& ending_;
};

// A consumer of the run's events that can render its ending ahead of time.
class CrashEndingSource {
 public:
  virtual ~CrashEndingSource() = default;
  // Appends to `ending` what this consumer would write if each of `crashed`
  // (in that order; the i-th failed with crash_message_placeholder(i) as its
  // message) arrived through test_finished now and the run then ended with `tally`
  // (which counts them). Called on the coordinating thread after each event
  // that changes the ending; must not change what the consumer writes later.
  virtual void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                   Ending& ending) const = 0;
};

// What must leave the terminal before the crash notice is written: the live
// status line, whose text would otherwise run into the notice's first line.
class CrashEraser {
 public:
  virtual ~CrashEraser() = default;
  // Takes away what is drawn, writing through `write` (the crash handler's
  // standard output), and draws nothing more. Called by the crash handler
  // before it writes anything: async-signal-safe, takes no lock.
  virtual void erase_for_crash(void (*write)(std::string_view) noexcept) const noexcept = 0;
};

// The ending of a writer whose state is small enough to copy: `what_if` is
// that copy, writing to an EndingSink over `ending`; it is fed the crashed
// results and end_run with the events' own code.
template <typename Writer>
void render_what_if(Writer& what_if, std::span<const CompletedTest> crashed,
                    const RunTally& tally) {
  for (const CompletedTest& test : crashed) (void)what_if.test_finished(test, tally);
  (void)what_if.end_run(tally);
}

// Appends each of `crashed` to `ending` as a JUnit writer renders it:
// `write(test, text, output)` hands the test case's markup to `text` and its
// captured output to `output`, which becomes CDATA.
template <typename Write>
void add_crashed_testcases(std::span<const CompletedTest> crashed, Ending& ending, Write&& write) {
  for (const CompletedTest& test : crashed) {
    std::string rendered;
    write(
        test, [&](std::string_view text) { rendered += text; },
        [&](const CapturedOutput& output) { rendered += cdata_output(output.view()); });
    ending.add_text(rendered);
  }
}

}  // namespace runner
