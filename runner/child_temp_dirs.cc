#include "runner/child_temp_dirs.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/path.h"

namespace runner {
namespace {

constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameLength = 12;
constexpr int kAttempts = 16;

std::string random_name() {
  std::uint8_t bytes[kNameLength] = {};
  (void)platform::os_random_bytes(bytes, sizeof bytes);  // a clash is retried
  std::string name = "test_runner-";
  for (const std::uint8_t b : bytes) name += kNameChars[b % (sizeof kNameChars - 1)];
  return name;
}

}  // namespace

platform::Result<ChildTempDirs> ChildTempDirs::under(const std::string& base) {
  auto absolute = platform::make_absolute(base);
  if (!absolute) return absolute.error();
  return ChildTempDirs(std::move(absolute.value()));
}

ChildTempDirs::ChildTempDirs(ChildTempDirs&& other) noexcept
    : base_(std::move(other.base_)), made_(std::move(other.made_)), closed_(other.closed_) {}

platform::Result<std::string> ChildTempDirs::make() {
  for (int attempt = 0;; ++attempt) {
    const std::string path = platform::join_path(base_, random_name());
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return platform::Error::of_kind(platform::ErrorKind::Interrupted);
    platform::Status made = platform::create_directory_exclusive(path);
    if (made) {
      made_.insert(path);
      return path;
    }
    if (made.error().kind() != platform::ErrorKind::AlreadyExists || attempt == kAttempts) {
      return made.error();
    }
  }
}

platform::Status ChildTempDirs::remove(const std::string& path) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (made_.erase(path) == 0) return {};
    ++removing_;
  }
  platform::Status removed = platform::remove_tree(path);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    --removing_;
  }
  removed_.notify_all();
  return removed;
}

void ChildTempDirs::close_all() {
  std::set<std::string> left;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    left.swap(made_);
  }
  for (const std::string& path : left) (void)platform::remove_tree(path);
  // A removal under way on a test's thread ends before the process does.
  std::unique_lock<std::mutex> lock(mutex_);
  removed_.wait(lock, [this] { return removing_ == 0; });
}

}  // namespace runner
