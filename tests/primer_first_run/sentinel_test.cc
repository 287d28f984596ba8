/*
 * Checks the sentinel helpers against real directories: the path, the exact bytes written,
 * replacement by a second write, and the states of the path that must read as none. The fixture
 * gives each test its own home. Calls to write_sentinel_file run inside run_captured, which turns
 * the failure signal of a failed write into a value the test can inspect.
 */
#include "tests/primer_first_run/sentinel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/path.h"
#include "tests/primer_first_run/temp_home.h"
#include "tests/primer_first_run/test_support.h"

namespace primer {
namespace {

namespace fs = std::filesystem;

class SentinelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto home = TempHome::create();
    ASSERT_TRUE(home.ok());
    home_.emplace(std::move(home.value()));
  }
  const std::string& home() const { return home_->path(); }
  // An optional, since a TempHome cannot be default-constructed or assigned; the directory goes
  // when the fixture is destroyed after each test.
  std::optional<TempHome> home_;
};

TEST_F(SentinelTest, LiesDirectlyInTheHome) {
  EXPECT_EQ(sentinel_path("/h"),
            std::string("/h") + platform::kPathSeparator + "last-seen-version.json");
}

TEST_F(SentinelTest, MissingReadsAsNoneAndSeededFormIsExact) {
  EXPECT_TRUE(read_sentinel_file(home()).is_none());
  auto c = testing::run_captured([&] { write_sentinel_file(home(), "9.9.9"); });
  ASSERT_FALSE(c.failed) << c.notice;
  const MaybeText text = read_sentinel_file(home());
  ASSERT_TRUE(text.is_some());
  EXPECT_EQ(*text, "{\"version\":\"9.9.9\"}");
  // 11 characters for {"version":, 7 for the quoted 9.9.9 and 1 for the closing brace make 19, so
  // nothing trails the object.
  EXPECT_EQ(text->size(), 19u);
}

TEST_F(SentinelTest, WritingTwiceKeepsOnlyTheSecond) {
  auto c = testing::run_captured([&] {
    // The longer version goes first: a write that did not truncate would leave a tail of it behind
    // the shorter one.
    write_sentinel_file(home(), "1.22.333");
    write_sentinel_file(home(), "4");
  });
  ASSERT_FALSE(c.failed);
  EXPECT_EQ(read_sentinel_file(home()), MaybeText("{\"version\":\"4\"}"));
}

TEST_F(SentinelTest, InvalidUtf8ReadsAsNone) {
  // The byte 0xff occurs nowhere in UTF-8, so the file can be read but its content is refused.
  ASSERT_TRUE(platform::write_file(sentinel_path(home()), "{\"version\":\"9.9.9\xff\"}").ok());
  EXPECT_TRUE(read_sentinel_file(home()).is_none());
}

TEST_F(SentinelTest, ADirectoryInItsPlaceReadsAsNoneAndCannotBeWritten) {
  fs::create_directory(sentinel_path(home()));
  EXPECT_TRUE(read_sentinel_file(home()).is_none());
  auto c = testing::run_captured([&] { write_sentinel_file(home(), "9.9.9"); });
  ASSERT_TRUE(c.failed);
  PRIMER_POSIX_ONLY();  // the system's wording
  EXPECT_EQ(c.message,
            "called `Result::unwrap()` on an `Err` value: Os { code: 21, kind: IsADirectory, "
            "message: \"" +
                sentinel_path(home()) + ": Is a directory\" }");
}

// A product may leave anything at the sentinel's path. A FIFO must not hold
// the read until some writer comes, and a device must not be read without
// end: both read as none, like a directory.
TEST_F(SentinelTest, AFifoInItsPlaceReadsAsNone) {
  if (!platform::create_fifo(sentinel_path(home())).ok()) GTEST_SKIP() << "no FIFOs here";
  EXPECT_TRUE(read_sentinel_file(home()).is_none());
}

TEST_F(SentinelTest, ALinkToADeviceReadsAsNone) {
  PRIMER_POSIX_ONLY();  // the device's name
  ASSERT_TRUE(platform::create_symlink("/dev/zero", sentinel_path(home())).ok());
  EXPECT_TRUE(read_sentinel_file(home()).is_none());
}

}  // namespace
}  // namespace primer
