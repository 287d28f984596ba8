#include "platform/stdio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// Points the process's standard output (or error) handle at a pipe for the
// life of the object; `read_all` collects what was written, `close_reader`
// makes the pipe readerless. Platform specific, below.
enum class Stream { kOut, kErr };
// Points the process's standard output handle at a pipe for the life of the
// object; `read_all` collects what was written, `close_reader` makes the pipe
// readerless. Platform specific, below.
class StdoutToPipe;

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/stdio_test_win32.inc"
#else
#include "platform/stdio_test_posix.inc"
#endif

namespace platform {
namespace {

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps line breaks as they are on disk, so comparisons are byte for byte. A file
  // that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("stdio_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left files here; they must not leak into this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(OutputFileTest, CreatesTruncatesAndWritesEverything) {
  const auto path = dir_ / "log.txt";
  { std::ofstream(path) << "old content that must disappear"; }
  auto file = OutputFile::create(path.string());
  ASSERT_TRUE(file.ok()) << file.error().render();
  EXPECT_EQ(read_file(path), "");  // emptied on opening, before any write
  // 1 MiB, so that a write that stopped after a part of the data would show in the comparison
  // below.
  const std::string big(1 << 20, 'x');
  ASSERT_TRUE(file->write_all("ok a\n"));
  ASSERT_TRUE(file->write_all(big));
  EXPECT_EQ(read_file(path), "ok a\n" + big);  // visible without a flush
  ASSERT_TRUE(file->close());
  const Status after = file->write_all("more");
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().render(), "Kind(Closed)");
}

TEST_F(OutputFileTest, MissingDirectoryIsNotFound) {
  auto file = OutputFile::create((dir_ / "no_such_dir" / "log.txt").string());
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(file.error().code().has_value());
}

TEST_F(OutputFileTest, MoveHandsOverTheHandle) {
  const auto path = dir_ / "moved.txt";
  auto file = OutputFile::create(path.string());
  ASSERT_TRUE(file.ok());
  OutputFile moved = std::move(*file);
  // The Result still contains an OutputFile after the move, so calling through it is valid and
  // must report an error.
  EXPECT_FALSE(file->write_all("x").ok());  // the moved-from owner holds nothing
  ASSERT_TRUE(moved.write_all("kept"));
  EXPECT_EQ(read_file(path), "kept");
}

TEST(StdioTest, WriteStdoutReachesTheHandleInOrderWithRuntimeOutput) {
  std::string seen;
  Status first, second, third;
  {
    StdoutToPipe pipe;
    std::fputs("printed first;", stdout);  // held in the C runtime's buffer
    // Has to push out the runtime's buffered text first, or "then ours;" would overtake "printed
    // first;".
    first = write_stdout("then ours;");
    std::fputs("printed again", stdout);
    // Without this the last text could still sit in the runtime's buffer when the pipe is read.
    second = flush_stdout();
    third = write_stdout("");
    seen = pipe.read_all();
  }
  ASSERT_TRUE(first.ok()) << first.error().render();
  ASSERT_TRUE(second.ok()) << second.error().render();
  ASSERT_TRUE(third.ok()) << third.error().render();
  EXPECT_EQ(seen, "printed first;then ours;printed again");
}

TEST(StdioTest, RuntimeOutputKeepsItsLineBreaksInBinaryMode) {
  std::string seen;
  {
    StdoutToPipe pipe;
    // In Windows text mode the runtime writes "\n" as "\r\n", so "two\r\n" would arrive as
    // "two\r\r\n".
    use_binary_std_streams();
    std::fputs("one\ntwo\r\n", stdout);
    ASSERT_TRUE(write_stdout("three\n").ok());
    seen = pipe.read_all();
  }
  EXPECT_EQ(seen, "one\ntwo\r\nthree\n");
}

TEST(StdioTest, ReaderlessPipeGivesBrokenPipeNotDeath) {
  // On POSIX the default action of SIGPIPE ends the process, so this must come before the write.
  ignore_sigpipe();
  Status status;
  {
    StdoutToPipe pipe;
    pipe.close_reader();
    status = write_stdout("nobody reads this\n");
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), ErrorKind::BrokenPipe);
  EXPECT_NE(status.error().render().find("Os { code: "), std::string::npos);
}

// While a diversion lives, the report's writes reach the real standard
// output and everything written to standard output (the C runtime's and raw
// writes) goes to standard error, the runtime's buffer included; afterwards
// standard output is the real one again.
TEST(StdioTest, DiversionKeepsStandardOutputForTheReport) {
  std::string out, err;
  {
    StdoutToPipe err_pipe(Stream::kErr);
    StdoutToPipe out_pipe;
    std::fputs("before;", stdout);  // held in the C runtime's buffer
    {
      auto diversion = StdoutDiversion::to_stderr();
      ASSERT_TRUE(diversion.ok()) << diversion.error().render();
      ASSERT_TRUE(write_report_stdout("report;"));
      std::fputs("printed;", stdout);
      ASSERT_TRUE(write_stdout("raw;"));
      ASSERT_TRUE(write_report_stdout("more report;"));
      std::fputs("held at the end;", stdout);
    }
    ASSERT_TRUE(write_stdout("after;"));
    ASSERT_TRUE(write_report_stdout("report after;"));
    out = out_pipe.read_all();
    err = err_pipe.read_all();
  }
  EXPECT_EQ(out, "before;report;more report;after;report after;");
  EXPECT_EQ(err, "printed;raw;held at the end;");
}

}  // namespace
}  // namespace platform
