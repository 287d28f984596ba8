/*
 * Checks the colour sinks by having the plain sink and a fake console append to one log string, so
 * that the order of text, flushes and colour changes is compared exactly. The first tests build
 * sinks directly from hand-made entries. The ReportSink tests go through make_report_sink with a
 * map in place of the environment and a temporary terminfo directory. Some expectations depend on
 * whether the machine has console colours or a real xterm-256color entry, and two tests skip
 * themselves for that reason.
 */
#include "runner/terminal/terminal_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace runner {
namespace {

namespace fs = std::filesystem;

// Records the bytes written, with "|" marking each flush.
class RecordingSink final : public Sink {
 public:
  // The log belongs to the test and must outlive the sink, which only keeps the pointer.
  explicit RecordingSink(std::string* log) : log_(log) {}
  platform::Status write(std::string_view bytes) override {
    *log_ += bytes;
    return {};
  }
  platform::Status flush() override {
    *log_ += '|';
    return {};
  }

 private:
  std::string* log_;
};

// Builds an entry just long enough for index 13 (colors) and index 360 (setab); slots not named in
// `strings` stay absent, and a `colors` of -1 makes the number absent too.
TerminfoEntry entry_with(std::map<std::size_t, std::string> strings, std::int32_t colors) {
  TerminfoEntry e;
  e.numbers.assign(14, -1);
  e.numbers[13] = colors;
  e.strings.resize(361);
  for (auto& [i, s] : strings) e.strings[i] = s;
  return e;
}
constexpr std::size_t kSgr0 = 39, kSgr = 131, kOp = 297, kSetaf = 359, kSetab = 360;

TEST(TerminfoSink, ColouredWordWithTheBuiltInEntry) {
  std::string log;
  auto sink = make_terminfo_sink(std::make_unique<RecordingSink>(&log), mintty_builtin_entry());
  ASSERT_TRUE(write_colored(*sink, "ok", kGreen, true));
  ASSERT_TRUE(write_colored(*sink, "FAILED", kRed, false));
  // The bar follows the reset, so a coloured word is flushed once, when complete; the uncoloured
  // word gets its flush but no escape sequences.
  EXPECT_EQ(log, "\x1b[32mok\x1b[0m|FAILED|");
}

TEST(TerminfoSink, ColourCountDecidesWhetherSetafIsWritten) {
  struct Case {
    const char* what;
    TerminfoEntry entry;
    int color;
    std::string want;
  };
  // The two strings use different brackets, so "<7>" shows that setaf was expanded and not setab.
  const std::map<std::size_t, std::string> both{{kSetaf, "<%p1%d>"}, {kSetab, "[%p1%d]"}};
  const std::vector<Case> cases{
      {"below colors", entry_with(both, 8), 7, "<7>"},
      {"at colors", entry_with(both, 8), 8, ""},
      {"negative", entry_with(both, 8), -1, ""},
      {"no setab means no colours", entry_with({{kSetaf, "<%p1%d>"}}, 8), 1, ""},
      {"no colors number", entry_with(both, -1), 1, ""},
  };
  for (const Case& c : cases) {
    std::string log;
    auto sink = make_terminfo_sink(std::make_unique<RecordingSink>(&log), c.entry);
    EXPECT_TRUE(sink->supports_color());
    ASSERT_TRUE(sink->set_foreground(c.color));
    EXPECT_EQ(log, c.want) << c.what;
  }
}

TEST(TerminfoSink, ResetUsesTheFirstOfSgr0SgrOp) {
  struct Case {
    std::map<std::size_t, std::string> strings;
    std::string want;
  };
  // In the first case the padding mark $<2> must vanish from the output, leaving just "A".
  const std::vector<Case> cases{
      {{{kSgr0, "A$<2>"}, {kSgr, "B"}, {kOp, "C"}}, "A"},
      {{{kSgr, "%?%p1%t1%e0%;"}, {kOp, "C"}}, "0"},  // expanded with zero parameters
      {{{kOp, "C"}}, "C"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::string log;
    auto sink = make_terminfo_sink(std::make_unique<RecordingSink>(&log), entry_with(c.strings, 8));
    ASSERT_TRUE(sink->reset());
    EXPECT_EQ(log, c.want);
  }
}

// Records console calls into the same log as the plain sink.
class FakeConsole final : public platform::ConsoleColors {
 public:
  explicit FakeConsole(std::string* log) : log_(log) {}
  void set_foreground(int color) override { *log_ += "<fg" + std::to_string(color) + ">"; }
  void reset() override { *log_ += "<reset>"; }

 private:
  std::string* log_;
};

// Both fakes share one log; with separate logs the order of flushes and attribute changes could
// not be seen.
TEST(ConsoleSink, FlushesBeforeEveryAttributeChange) {
  std::string log;
  auto sink =
      make_console_sink(std::make_unique<RecordingSink>(&log), std::make_unique<FakeConsole>(&log));
  ASSERT_TRUE(sink->write("running "));
  ASSERT_TRUE(write_colored(*sink, "ok", kGreen, true));
  // The first bar is the flush before the colour is set, the second the one before the reset, and
  // the last the flush that ends the word.
  EXPECT_EQ(log, "running |<fg2>ok|<reset>|");
}

// A name not in the map gives a default EnvText, which these tests rely on to mean unset.
platform::EnvText lookup(const std::map<std::string, std::string>& vars, std::string_view name) {
  auto it = vars.find(std::string(name));
  if (it == vars.end()) return {};
  return {platform::EnvText::Kind::kText, it->second};
}

class ReportSink : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test so that tests do not share a directory; whatever an interrupted
    // run left there is removed first.
    dir_ = fs::temp_directory_path() /
           ("terminal_sink_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    // Entries lie in a subdirectory named by their first letter, so "x" serves both xterm-test and
    // xbroken.
    fs::create_directories(dir_ / "x");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Makes the sink with only `vars` set (no HOME, so no personal entries).
  std::string coloured_ok(std::map<std::string, std::string> vars, bool* same_object = nullptr) {
    std::string log;
    auto plain = std::make_unique<RecordingSink>(&log);
    // Taken before the move and used just for comparing addresses, to tell the plain sink itself
    // from a wrapper around it.
    Sink* plain_ptr = plain.get();
    auto sink =
        make_report_sink(std::move(plain), [&vars](std::string_view n) { return lookup(vars, n); });
    if (same_object) *same_object = sink.get() == plain_ptr;
    EXPECT_TRUE(write_colored(*sink, "ok", kGreen, true));
    return log;
  }

  fs::path dir_;
};

TEST_F(ReportSink, EntryFromTheDatabase) {
  // A copy of a real entry, so that the database's own bytes are exercised.
  fs::path real;
  for (const char* p : {"/usr/share/terminfo/x/xterm-256color", "/lib/terminfo/x/xterm-256color"}) {
    // When both paths exist the later one is used.
    if (fs::exists(p)) real = p;
  }
  if (real.empty()) GTEST_SKIP() << "no xterm-256color entry on this machine";
  fs::copy_file(real, dir_ / "x" / "xterm-test");
  // The directory comes from TERMINFO, which is searched first; setting TERMINFO_DIRS keeps the
  // system's default directories out of the search.
  const auto log = coloured_ok(
      {{"TERM", "xterm-test"}, {"TERMINFO", dir_.string()}, {"TERMINFO_DIRS", "/nonexistent"}});
  // The reset differs from the "\x1b[0m" of the built-in entry, so this also shows that the copied
  // file was the one used.
  EXPECT_EQ(log, "\x1b[32mok\x1b(B\x1b[m|");
}

TEST_F(ReportSink, MinttyBuiltInOnlyWithTermAndWithoutEntry) {
  const std::map<std::string, std::string> base{{"TERMINFO_DIRS", dir_.string()},
                                                {"MSYSCON", "mintty.exe"}};
  auto with_term = base;
  with_term["TERM"] = "no-such-terminal";
  EXPECT_EQ(coloured_ok(with_term), "\x1b[32mok\x1b[0m|");

  // An unreadable entry counts as no entry.
  std::ofstream(dir_ / "x" / "xbroken") << "garbage";
  // The file is found, but its seven bytes are too few for the twelve-byte header, so parsing
  // gives no entry and the mintty one is used.
  with_term["TERM"] = "xbroken";
  EXPECT_EQ(coloured_ok(with_term), "\x1b[32mok\x1b[0m|");

  // Without an entry, Windows falls back to its console colours, which leave
  // no bytes in the output (only flushes around the colour changes).
  const std::string no_entry = platform::open_stdout_console() ? "|ok||" : "ok|";
  auto other_console = with_term;
  other_console["MSYSCON"] = "sh.exe";
  // With a console the log is "|ok||": a flush before the colour, one before the reset and one
  // after the word. The plain sink logs just the last.
  EXPECT_EQ(coloured_ok(other_console), no_entry);
  // MSYSCON still says mintty.exe here, but without TERM it is not looked at.
  EXPECT_EQ(coloured_ok(base), no_entry);  // TERM unset
}

TEST_F(ReportSink, PlainSinkItselfWhenNothingIsUsable) {
  if (platform::open_stdout_console()) GTEST_SKIP() << "this system has console colours";
  bool same = false;
  // The lookup has TERM but no MSYSCON, so neither an entry nor the built-in one is available.
  EXPECT_EQ(coloured_ok({{"TERM", "no-such-terminal"}, {"TERMINFO_DIRS", dir_.string()}}, &same),
            "ok|");
  EXPECT_TRUE(same);
}

TEST(ColorEnabled, Choices) {
  struct Case {
    ColorChoice choice;
    bool capture_on, tty, want;
  };
  for (const Case& c : std::vector<Case>{
           {ColorChoice::kNever, true, true, false},
           {ColorChoice::kAlways, false, false, true},
           {ColorChoice::kAuto, true, true, true},
           {ColorChoice::kAuto, false, true, false},  // --no-capture never colours
           {ColorChoice::kAuto, true, false, false},
       }) {
    EXPECT_EQ(color_enabled(c.choice, c.capture_on, c.tty), c.want)
        << static_cast<int>(c.choice) << c.capture_on << c.tty;
  }
}

}  // namespace
}  // namespace runner
