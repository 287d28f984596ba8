// A report's ending rendered ahead of time: the bytes a consumer of the run
// would still write if the tests now in flight ended failed by a crash and
// the run ended at once.
//
// The crash's cause is only known when it happens, so the ending is kept as
// segments: literal text, the cause (written where the rendered text had
// crash_cause_placeholder()), and a prefix of a GrowingText that the writer
// keeps anyway (the JUnit document's finished test cases), so that an
// ending costs what the tests in flight and the summary cost, not the whole
// run. Writing an ending allocates nothing and takes no lock: the crash
// handler does it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/growing_text.h"
#include "runner/report/sink.h"
#include "runner/result.h"

namespace runner {

// What a report shows in place of the cause when it is rendered ahead: ASCII
// that every format's escaping leaves alone, with a part drawn at random for
// the process so that a test's own output does not hold it by chance.
std::string_view crash_cause_placeholder();

// The failure message of a test in flight when the process crashed:
// "the test process crashed with {cause} while this test ran".
std::string crash_message(std::string_view cause);

class Ending {
 public:
  // Appends `text`; every crash_cause_placeholder() in it becomes the cause.
  void add_text(std::string_view text);
  // Appends the first `length` bytes of `text`, which must outlive the
  // ending and keep those bytes.
  void add_shared(const GrowingText& text, std::size_t length);
  bool empty() const { return segments_.empty(); }

  // Calls `out` with each piece in order, `cause` for each placeholder.
  // Async-signal-safe when `out` is.
  template <typename Out>
  void write(std::string_view cause, Out&& out) const noexcept {
    for (const Segment& segment : segments_) {
      switch (segment.kind) {
        case Segment::kText:
          out(std::string_view(text_).substr(segment.begin, segment.length));
          break;
        case Segment::kCause:
          out(cause);
          break;
        case Segment::kShared:
          segment.shared->for_each_piece(segment.length, out);
          break;
      }
    }
  }

  // The ending as one string, for tests and for checks.
  std::string str(std::string_view cause) const;

 private:
  struct Segment {
    enum Kind { kText, kCause, kShared };
    Kind kind = kText;
    std::size_t begin = 0;  // into text_, with kText
    std::size_t length = 0;
    const GrowingText* shared = nullptr;
  };
  std::string text_;
  std::vector<Segment> segments_;
};

// A sink that appends what a writer writes to an ending, colours left out:
// the way a writer renders its ending with the code of its events.
class EndingSink : public Sink {
 public:
  explicit EndingSink(Ending& ending) : ending_(ending) {}
  platform::Status write(std::string_view bytes) override;
  platform::Status flush() override { return {}; }

 private:
  Ending& ending_;
};

// A consumer of the run's events that can render its ending ahead of time.
class CrashEndingSource {
 public:
  virtual ~CrashEndingSource() = default;
  // Appends to `ending` what this consumer would write if each of `crashed`
  // (in that order; each failed with a message holding the placeholder)
  // arrived through test_finished now and the run then ended with `tally`
  // (which counts them). Called on the coordinating thread after each event
  // that changes the ending; must not change what the consumer writes later.
  virtual void render_crash_ending(std::span<const CompletedTest> crashed, const RunTally& tally,
                                   Ending& ending) const = 0;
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

}  // namespace runner
