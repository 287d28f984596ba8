#include "runner/child_temp_dirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/path.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

class ChildTempDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    base_ =
        fs::path(platform::system_temp_dir()) / ("child_temp_dirs_test-" + std::to_string(stamp));
    fs::create_directories(base_);
    auto dirs = ChildTempDirs::under(base_.string());
    ASSERT_TRUE(dirs.ok());
    dirs_.emplace(std::move(dirs.value()));
  }
  void TearDown() override {
    dirs_.reset();
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(base_), fs::directory_iterator()));
  }
  std::string make() {
    auto made = dirs_->make();
    EXPECT_TRUE(made.ok());
    return made.ok() ? made.value() : std::string();
  }

  fs::path base_;
  std::optional<ChildTempDirs> dirs_;
};

// A directory its child left as it was made is handed to the next child
// under a new name (on POSIX; Windows makes each anew); nothing of one the
// child used ever reaches another.
TEST_F(ChildTempDirsTest, OnlyUntouchedDirectoriesAreHandedOn) {
  const std::string first = make();
  ASSERT_TRUE(dirs_->remove(first).ok());
  EXPECT_EQ(entries(), platform::kIsWindows ? 0u : 1u);
  const std::string second = make();
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::is_empty(second));
  EXPECT_EQ(entries(), 1u);

  std::ofstream(fs::path(second) / "left") << "x";
  ASSERT_TRUE(dirs_->remove(second).ok());
  EXPECT_EQ(entries(), 0u);
  const std::string third = make();
  EXPECT_TRUE(fs::is_empty(third));
  ASSERT_TRUE(dirs_->remove(third).ok());
}

// What is kept goes when the run ends: by close_all(), which then makes no
// more, or with the object.
TEST_F(ChildTempDirsTest, KeptDirectoriesGoAtTheEnd) {
  const std::string a = make();
  const std::string b = make();
  ASSERT_TRUE(dirs_->remove(a).ok());
  ASSERT_TRUE(dirs_->remove(b).ok());
  dirs_->close_all();
  EXPECT_EQ(entries(), 0u);
  const auto refused = dirs_->make();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), platform::ErrorKind::Interrupted);

  auto other = ChildTempDirs::under(base_.string());
  ASSERT_TRUE(other.ok());
  {
    ChildTempDirs dirs = std::move(other.value());
    auto c = dirs.make();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(dirs.remove(c.value()).ok());
  }
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
}  // namespace runner
