// A fresh directory of its own for one platform test, under the system's
// temporary directory, removed with everything in it when the test ends.
// Only the platform's tests include this.
#pragma once

#include "platform/requires_cxx20.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/path.h"

namespace platform {

class TestScratchDir {
 public:
  // Makes the directory; a failure fails the test that asked for it.
  TestScratchDir() {
    static std::atomic<unsigned> made{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = join_path(system_temp_dir(),
                      "platform_test-" + std::to_string(stamp) + "-" + std::to_string(made++));
    const Status status = create_directory_exclusive(path_);
    EXPECT_TRUE(status.ok()) << status.error().render();
  }
  TestScratchDir(const TestScratchDir&) = delete;
  TestScratchDir& operator=(const TestScratchDir&) = delete;
  ~TestScratchDir() {
    const Status status = remove_tree(path_);
    EXPECT_TRUE(status.ok()) << status.error().render();
  }

  const std::string& path() const { return path_; }
  // `name` inside the directory.
  std::string at(std::string_view name) const { return join_path(path_, name); }

 private:
  std::string path_;
};

}  // namespace platform
