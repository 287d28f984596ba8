// The live status line: while a pretty or terse run writes to a terminal, one
// line below its result lines says how far the run is and what runs now.
//
// The status line stands between the report's writer and its terminal sink,
// and it hears the run's events after the writer. Every byte the writer
// sends first takes the line away again (carriage return, clear to the end
// of the line; when the line was drawn below a half-written line, such as
// "test a ... " or a row of terse dots, up one line and right to where that
// line stopped), so the report's text reads exactly as it does without the
// line, and the final screen is what a pipe would have received. The line
// is drawn again after an event, and by a ticker thread for the time that
// passes, at most five times a second.
//
// The line is never drawn while the writer has a colour set, below a
// half-written line that holds anything but printable ASCII (whose width on
// screen the line cannot know) or that fills the terminal's width, nor
// below one when the terminal has no way up and right.
#pragma once

#include "platform/requires_cxx20.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/thread.h"
#include "runner/env_lookup.h"
#include "runner/events.h"
#include "runner/report/ending.h"
#include "runner/report/sink.h"
#include "runner/terminal/terminfo.h"

namespace runner {

// The moves that draw a line below the report's text and take it away.
struct LineMoves {
  std::string carriage_return;  // terminfo cr
  std::string clear_to_end;     // el
  std::string cursor_up;        // cuu1; empty: drawn only below a whole line
  std::string cursor_right;     // cuf, with the column count as %p1; empty likewise
  // Set on a Windows console without a terminfo entry: the moves are then
  // the console API's (platform/console.h) and the strings above unused.
  std::shared_ptr<platform::ConsoleCursor> console = nullptr;
};

// The moves of `entry`: none when it lacks cr or el (TERM=dumb).
std::optional<LineMoves> line_moves(const TerminfoEntry& entry);

// The ECMA-48 moves, for mintty's built-in entry.
LineMoves ecma48_line_moves();

// The moves of the run's terminal, found as the colours are: the terminfo
// entry for TERM, else the ECMA-48 moves under mintty, else (no TERM) the
// console's cursor where standard output is a Windows console; none
// otherwise (a TERM without a usable entry, no console).
std::optional<LineMoves> terminal_line_moves(const EnvLookup& env);

// What the line says: "3 of 10 done, 1 failed, 4s: name_a, name_b", the
// names of the tests running in the order they started, cut to at most
// `width` - 1 characters so that the terminal never wraps it. A byte of a
// name that is a control character shows as "?".
std::string status_text(std::uint64_t done, std::uint64_t total, std::uint64_t failed,
                        std::chrono::steady_clock::duration elapsed,
                        const std::vector<std::string_view>& running, int width);

class StatusLine final : public Sink, public RunEvents, public CrashEraser {
 public:
  struct Options {
    LineMoves moves;
    // The terminal's width now; 80 columns when it does not say.
    std::function<std::optional<int>()> width;
    // The least time between two drawings, and the ticker's period.
    std::chrono::milliseconds period{200};
    // Whether a ticker thread redraws the line as time passes (tests turn
    // it off and draw through the events alone).
    bool ticker = true;
  };

  // `inner`, the report's terminal sink, must outlive the line.
  StatusLine(Sink& inner, Options options);
  // Stops the ticker and takes the line away.
  ~StatusLine() override;
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // The Sink side, for the writer: each takes the line away first.
  platform::Status write(std::string_view bytes) override;
  platform::Status write_output(const CapturedOutput& output) override;
  platform::Status flush() override;
  bool supports_color() const override { return inner_.supports_color(); }
  platform::Status set_foreground(int color) override;
  platform::Status reset() override;

  // The events side, after the writer's: each may draw the line.
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  // Stops the ticker and takes the line away for good.
  IoStatus end_run(const RunTally& tally) override;

  // The crash handler's side: takes the line away, if it is drawn, with the
  // bytes (or console moves) that the last drawing left for it, so that the
  // crash notice starts where the report's text stopped; nothing is drawn
  // after. A drawing already under way may still end on screen.
  void erase_for_crash(void (*write_out)(std::string_view) noexcept) const noexcept override;

 private:
  void stop_ticker();
  platform::Status hide_locked();
  // Whether the line can be drawn below a half-written line and taken away
  // back up to where that line stopped.
  bool can_go_back_up() const;
  void draw_locked();
  // The bytes that take the drawn line away (terminal moves only).
  std::string erase_bytes_locked() const;
  // Leaves the crash handler what takes away the line just drawn.
  void publish_erase_locked();
  void note_text_locked(std::string_view bytes);

  Sink& inner_;
  Options options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool ended_ = false;
  platform::Thread ticker_;
  // The writer's text so far: the characters after its last newline, and
  // whether they are all printable ASCII; whether a colour is set.
  std::size_t column_ = 0;
  bool plain_column_ = true;
  bool colored_ = false;
  // The line on screen: whether it is, below a half-written line or not.
  bool shown_ = false;
  bool below_partial_ = false;
  std::size_t partial_column_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
  // The run as the line tells it.
  std::chrono::steady_clock::time_point start_{};
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t failed_ = 0;
  std::vector<const TestDescriptor*> running_;
  // What the crash handler reads, without the lock: the column of the
  // half-written line the drawn line is below (0: below a whole line; -1:
  // no line drawn), the bytes that take it away, and whether a crash has
  // taken it away for good.
  mutable std::atomic<int> crash_column_{-1};
  std::array<char, 64> crash_erase_{};
  std::atomic<std::size_t> crash_erase_size_{0};
  mutable std::atomic<bool> crashed_{false};
};

}  // namespace runner
