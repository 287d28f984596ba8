#include "runner/terminal/status_line.h"

#include <gtest/gtest.h>

#include <thread>

#include "runner/report/memory_sink.h"
#include "runner/report/report_test_support.h"

namespace runner {
namespace {

TEST(StatusText, CountsThenRunningNamesCutToTheWidth) {
  const std::vector<std::string_view> running{"alpha", "beta\x01", "gamma"};
  const auto four = std::chrono::milliseconds(4900);
  EXPECT_EQ(status_text(3, 10, 1, four, running, 200),
            "3 of 10 done, 1 failed, 4s: alpha, beta?, gamma");
  EXPECT_EQ(status_text(3, 10, 1, four, running, 33), "3 of 10 done, 1 failed, 4s: alph");
  EXPECT_EQ(status_text(3, 10, 1, four, {}, 200), "3 of 10 done, 1 failed, 4s");
  // A name's UTF-8 sequence counts as one character and is never split.
  EXPECT_EQ(status_text(0, 1, 0, four, {"\xC3\xA9t\xC3\xA9"}, 30),
            "0 of 1 done, 0 failed, 4s: \xC3\xA9t");
}

// The line over a sink that keeps every byte, drawn by the events alone.
class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest()
      : line_(sink_, {.moves = ecma48_line_moves(),
                      .width = [] { return std::optional<int>(60); },
                      .period = std::chrono::milliseconds(0),
                      .ticker = false}) {}

  MemorySink sink_{true};
  StatusLine line_;
  TestDescriptor a_ = testing::make_desc("a");
  TestDescriptor b_ = testing::make_desc("b");
};

// Below a whole line the line is taken away by a carriage return and a
// clear; below a half-written one, also up and right to where it stopped.
TEST_F(StatusLineTest, EveryWriteTakesTheLineAwayFirst) {
  ASSERT_TRUE(line_.begin_run(2, std::nullopt).ok());
  ASSERT_TRUE(line_.test_started(a_).ok());
  EXPECT_EQ(sink_.text(), "0 of 2 done, 0 failed, 0s: a\r");
  sink_.clear();
  ASSERT_TRUE(line_.write("test a ... ").ok());
  EXPECT_EQ(sink_.text(), "\r\x1b[Ktest a ... ");
  sink_.clear();
  ASSERT_TRUE(line_.test_started(b_).ok());
  EXPECT_EQ(sink_.text(), "\n\r0 of 2 done, 0 failed, 0s: a, b\r");
  sink_.clear();
  ASSERT_TRUE(line_.write("ok\n").ok());
  EXPECT_EQ(sink_.text(), "\r\x1b[K\x1b[A\x1b[11Cok\n");
  sink_.clear();
  ASSERT_TRUE(line_.test_finished(testing::completed(a_, Outcome::kOk), RunTally{}).ok());
  EXPECT_EQ(sink_.text(), "1 of 2 done, 0 failed, 0s: b\r");
  sink_.clear();
  ASSERT_TRUE(line_.end_run(RunTally{}).ok());
  EXPECT_EQ(sink_.text(), "\r\x1b[K");
  sink_.clear();
  ASSERT_TRUE(line_.test_started(a_).ok());
  EXPECT_EQ(sink_.text(), "") << "nothing is drawn once the run has ended";
}

// What the crash handler's erase wrote.
std::string g_crash_written;
void crash_write(std::string_view bytes) noexcept { g_crash_written += bytes; }

// The crash handler takes the drawn line away with the bytes the drawing
// left for it, back to where the report's text stopped, and only while the
// line is drawn; after it nothing is drawn.
TEST_F(StatusLineTest, ACrashTakesTheDrawnLineAwayFirst) {
  ASSERT_TRUE(line_.begin_run(2, std::nullopt).ok());
  ASSERT_TRUE(line_.test_started(a_).ok());
  ASSERT_TRUE(line_.write("test a ... ").ok());
  ASSERT_TRUE(line_.test_started(b_).ok());
  g_crash_written.clear();
  line_.erase_for_crash(crash_write);
  EXPECT_EQ(g_crash_written, "\r\x1b[K\x1b[A\x1b[11C");
  sink_.clear();
  ASSERT_TRUE(line_.test_finished(testing::completed(a_, Outcome::kOk), RunTally{}).ok());
  EXPECT_EQ(sink_.text(), "") << "drawn again after the crash";

  // A line the report's text has taken away leaves that text alone.
  MemorySink sink{true};
  StatusLine line(sink, {.moves = ecma48_line_moves(),
                         .width = [] { return std::optional<int>(60); },
                         .period = std::chrono::milliseconds(0),
                         .ticker = false});
  ASSERT_TRUE(line.begin_run(1, std::nullopt).ok());
  ASSERT_TRUE(line.test_started(a_).ok());
  ASSERT_TRUE(line.write("test a ... ").ok());
  g_crash_written.clear();
  line.erase_for_crash(crash_write);
  EXPECT_EQ(g_crash_written, "");
}

// While a colour is set, and below a half-written line of other than
// printable ASCII, the line is not drawn: its place on screen is unknown.
TEST_F(StatusLineTest, NotDrawnInColourOrBelowTextOfUnknownWidth) {
  ASSERT_TRUE(line_.begin_run(2, std::nullopt).ok());
  ASSERT_TRUE(line_.set_foreground(kGreen).ok());
  ASSERT_TRUE(line_.test_started(a_).ok());
  EXPECT_EQ(sink_.text(), "<fg2>");
  ASSERT_TRUE(line_.reset().ok());
  ASSERT_TRUE(line_.write("test \xC3\xA9 ... ").ok());
  sink_.clear();
  ASSERT_TRUE(line_.test_started(b_).ok());
  EXPECT_EQ(sink_.text(), "");
}

// Stands for the Windows console's cursor: each move goes into the sink's
// text as a mark, after the bytes written before it.
class MarkingCursor final : public platform::ConsoleCursor {
 public:
  explicit MarkingCursor(MemorySink& sink) : sink_(sink) {}
  bool to_line_start() noexcept override { return mark("[cr]"); }
  bool clear_to_end() noexcept override { return mark("[el]"); }
  bool up_to_column(int column) noexcept override {
    return mark("[up " + std::to_string(column) + "]");
  }

 private:
  bool mark(const std::string& text) noexcept { return sink_.write(text).ok(); }
  MemorySink& sink_;
};

// Through the console the line is drawn and taken away as with escape
// sequences, each move a call made after what was written before it.
TEST(StatusLineConsole, MovesTheCursorWhereATerminalTakesEscapes) {
  MemorySink sink{true};
  LineMoves moves;
  moves.console = std::make_shared<MarkingCursor>(sink);
  StatusLine line(sink, {.moves = moves,
                         .width = [] { return std::optional<int>(60); },
                         .period = std::chrono::milliseconds(0),
                         .ticker = false});
  const TestDescriptor a = testing::make_desc("a");
  const TestDescriptor b = testing::make_desc("b");
  ASSERT_TRUE(line.begin_run(2, std::nullopt).ok());
  ASSERT_TRUE(line.test_started(a).ok());
  ASSERT_TRUE(line.write("test a ... ").ok());
  ASSERT_TRUE(line.test_started(b).ok());
  ASSERT_TRUE(line.write("ok\n").ok());
  ASSERT_TRUE(line.end_run(RunTally{}).ok());
  EXPECT_EQ(sink.text(),
            "0 of 2 done, 0 failed, 0s: a[cr]"
            "[cr][el]test a ... "
            "\n[cr]0 of 2 done, 0 failed, 0s: a, b[cr]"
            "[cr][el][up 11]ok\n");
}

TEST(LineMoves, NeedCarriageReturnAndClear) {
  TerminfoEntry dumb;
  dumb.strings.resize(20);
  dumb.strings[2] = "\r";
  EXPECT_FALSE(line_moves(dumb).has_value());
  dumb.strings[6] = "\x1b[K";
  const auto moves = line_moves(dumb);
  ASSERT_TRUE(moves.has_value());
  EXPECT_EQ(moves->cursor_up, "") << "without cuu1 and cuf, only below whole lines";
}

}  // namespace
}  // namespace runner

namespace runner {
namespace {

// The ticker draws while the writer writes: the report's bytes still reach
// the sink whole and in order, and the run's end leaves the line away.
TEST(StatusLineTicker, DrawsBetweenWritesAndEndsErased) {
  MemorySink sink;
  std::string written;
  {
    StatusLine line(sink, {.moves = ecma48_line_moves(),
                           .width = [] { return std::optional<int>(40); },
                           .period = std::chrono::milliseconds(1)});
    ASSERT_TRUE(line.begin_run(1, std::nullopt).ok());
    for (int i = 0; i < 200; ++i) {
      const std::string text = "line " + std::to_string(i) + "\n";
      written += text;
      ASSERT_TRUE(line.write(text).ok());
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ASSERT_TRUE(line.end_run(RunTally{}).ok());
  }
  // Take out every drawing and every erase: what is left is the report.
  std::string report = sink.text();
  for (std::size_t at; (at = report.find("\r\x1b[K")) != std::string::npos;) report.erase(at, 4);
  for (std::size_t at; (at = report.find("0 of 1 done")) != std::string::npos;) {
    report.erase(at, report.find('\r', at) + 1 - at);
  }
  EXPECT_EQ(report, written);
  EXPECT_FALSE(sink.text().ends_with("\r")) << "the line is left drawn";
}

}  // namespace
}  // namespace runner
