#include "runner/child_temp_dirs.h"

#include <cstdint>
#include <optional>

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
    : base_(std::move(other.base_)),
      made_(std::move(other.made_)),
      kept_(std::move(other.kept_)),
      closed_(other.closed_) {}

ChildTempDirs::~ChildTempDirs() {
  for (const std::string& path : kept_) (void)platform::remove_tree(path);
}

// A kept directory under a fresh name; none when there is no kept one, or
// it cannot be renamed (it is then removed, and a new one made). Under the
// lock throughout, as a directory is made, so that close_all() finds every
// directory in one of the two sets.
std::optional<std::string> ChildTempDirs::reuse_kept() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || kept_.empty()) return std::nullopt;
  const std::string kept = std::move(kept_.back());
  kept_.pop_back();
  for (int attempt = 0; attempt <= kAttempts; ++attempt) {
    const std::string path = platform::join_path(base_, random_name());
    platform::Status renamed = platform::rename_exclusive(kept, path);
    if (renamed) {
      made_.insert(path);
      return path;
    }
    if (renamed.error().kind() != platform::ErrorKind::AlreadyExists) break;
  }
  (void)platform::remove_tree(kept);
  return std::nullopt;
}

platform::Result<std::string> ChildTempDirs::make() {
  if (std::optional<std::string> reused = reuse_kept()) return std::move(*reused);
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
  // The child has ended with everything it started: a directory found as
  // it was made holds nothing of the test's, and is kept for the next.
  bool kept = false;
  if (platform::is_pristine_private_directory(path)) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!closed_) {
      kept_.push_back(path);
      kept = true;
    }
  }
  platform::Status removed = kept ? platform::Status() : platform::remove_tree(path);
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
    left.insert(kept_.begin(), kept_.end());
    kept_.clear();
  }
  for (const std::string& path : left) (void)platform::remove_tree(path);
  // A removal under way on a test's thread ends before the process does.
  std::unique_lock<std::mutex> lock(mutex_);
  removed_.wait(lock, [this] { return removing_ == 0; });
}

}  // namespace runner
