/*
 * Tests the log against a real file on disk: the tests create it through LogFile::create, send
 * events, and compare the bytes read back. The file is read while the log is still open, so the
 * comparisons also show that a line gets there without waiting for the log to be closed.
 */
#include "runner/report/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using std::chrono::milliseconds;
using testing::completed;
using testing::make_desc;

// Gives each test a directory of its own, named after the test, so that tests of this fixture do
// not touch each other's files.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("log_file_test_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left the directory behind; remove_all accepts a path that
    // does not exist.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "run.log").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(LogFileTest, OneLinePerResult) {
  { std::ofstream(path_) << "left over from an earlier run\n"; }
  TestDescriptor ignored_why = make_desc("ignored_why");
  ignored_why.ignore_message = "flaky";
  const TestDescriptor a = make_desc("a");
  auto log = LogFile::create(path_);
  ASSERT_TRUE(log.ok()) << log.error().render();
  EXPECT_EQ(contents(), "");  // emptied before the first line
  // The text "out" must not appear in the log line; the 1 ms time becomes 0.001s.
  ASSERT_TRUE(
      log->test_finished(completed(a, Outcome::kOk, "out", "", milliseconds(1)), RunTally{}));
  ASSERT_TRUE(log->test_finished(completed(a, Outcome::kFailed), RunTally{}));
  ASSERT_TRUE(log->test_finished(
      completed(a, Outcome::kFailedMsg, "", "panicked after reporting success"), RunTally{}));
  ASSERT_TRUE(log->test_finished(completed(a, Outcome::kIgnored), RunTally{}));
  ASSERT_TRUE(log->test_finished(completed(ignored_why, Outcome::kIgnored), RunTally{}));
  ASSERT_TRUE(log->test_finished(completed(a, Outcome::kTimeFailed, "", "", milliseconds(1042)),
                                 RunTally{}));
  EXPECT_EQ(contents(),
            "ok a <0.001s>\n"
            "failed a\n"
            "failed: panicked after reporting success a\n"
            "ignored a\n"
            "ignored: flaky ignored_why\n"
            "failed (time limit exceeded) a <1.042s>\n");
}

TEST_F(LogFileTest, ListedTests) {
  auto log = LogFile::create(path_);
  ASSERT_TRUE(log.ok());
  const TestDescriptor a = make_desc("sentinel_present_no_emit");
  ASSERT_TRUE(log->list_entry(a, "test"));
  ASSERT_TRUE(log->list_entry(a, "benchmark"));
  EXPECT_EQ(contents(), "test sentinel_present_no_emit\nbenchmark sentinel_present_no_emit\n");
}

TEST_F(LogFileTest, CreationErrorIsTheOsError) {
  // The parent directory does not exist, and create does not make it, so the OS reports NotFound.
  auto log = LogFile::create((dir_ / "missing" / "run.log").string());
  ASSERT_FALSE(log.ok());
  EXPECT_EQ(log.error().kind(), platform::ErrorKind::NotFound);
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // code number open.
  EXPECT_EQ(log.error().render().rfind("Os { code: ", 0), 0u);
}

}  // namespace
}  // namespace runner
