/*
 * Creates and removes temporary homes. Creation draws a random name and asks for that directory
 * exclusively, drawing again only when the name is taken, so a directory that already exists is
 * never adopted as a home. The one TempHome that holds the path owns the directory, and its
 * removal is attempted at most once, by remove() or by the destructor. The removal itself goes
 * through a process-wide function slot that tests can fill.
 */
#include "tests/primer_first_run/temp_home.h"

#include <chrono>
#include <thread>

#include "platform/file.h"
#include "platform/path.h"

namespace primer {
namespace {

constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// xorshift64*: fast and plenty for spreading names; collisions are retried.
class XorShiftRandom final : public NameRandom {
 public:
  XorShiftRandom() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    // Clock, thread and object address are mixed so that generators made at the same tick are
    // still likely to differ.
    seed(static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(thread) << 17) ^
         reinterpret_cast<std::uintptr_t>(this));
  }
  std::uint64_t next() override {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  void reseed_from_os() override {
    std::uint64_t fresh = 0;
    if (platform::os_random_bytes(&fresh, sizeof fresh)) seed(fresh);
  }

 private:
  // Zero must not become the state: shifts and xors keep it at zero, and every draw would then be
  // 0.
  void seed(std::uint64_t value) { state_ = value != 0 ? value : 0x9E3779B97F4A7C15ULL; }
  std::uint64_t state_ = 1;
};

// An empty function means the real tree removal is used.
std::function<platform::Status(const std::string&)>& removal_override() {
  static std::function<platform::Status(const std::string&)> remove;
  return remove;
}

std::string candidate_name(NameRandom& random) {
  std::string name = ".tmp";
  for (int i = 0; i < TempHome::kRandomChars; ++i) {
    // sizeof counts the terminating null, so one is taken off to leave the 62 usable characters.
    name += kNameChars[random.next() % (sizeof kNameChars - 1)];
  }
  return name;
}

}  // namespace

platform::Result<TempHome> TempHome::create() {
  thread_local XorShiftRandom random;
  return create_in(platform::system_temp_dir(), random);
}

platform::Result<TempHome> TempHome::create_in(const std::string& base_dir, NameRandom& random) {
  platform::Result<std::string> base = platform::make_absolute(base_dir);
  if (!base) return base.error();
  for (std::uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    // Attempts count from 0, so this comes after three collisions and before the fourth name is
    // drawn.
    if (attempt == 3) random.reseed_from_os();
    const std::string path = platform::join_path(*base, candidate_name(random));
    platform::Status made = platform::create_directory_exclusive(path);
    if (made) return TempHome(path);
    if (made.error().kind() != platform::ErrorKind::AlreadyExists)
      return made.error();  // already names the path
  }
  return platform::Error::custom(platform::ErrorKind::AlreadyExists,
                                 "too many temporary files exist")
      .with_context(*base);
}

TempHome::TempHome(TempHome&& other) noexcept
    : path_(std::move(other.path_)), removed_(other.removed_) {
  // A moved-from string may still hold text. Cleared, it makes the other object's destructor
  // return early instead of deleting the directory this one now owns.
  other.path_.clear();
}

// Scenarios call remove() and fail on what it leaves; a home dropped on an
// early exit goes as best it can.
TempHome::~TempHome() { (void)remove(); }

platform::Status TempHome::remove() {
  if (path_.empty() || removed_) return {};
  // Set before the attempt, so a failed removal is reported once and not repeated by the
  // destructor.
  removed_ = true;
  if (!platform::path_exists(path_)) return {};
  const auto& override_remove = removal_override();
  return override_remove ? override_remove(path_) : platform::remove_tree(path_);
}

TempHome::RemovalOverride::RemovalOverride(
    std::function<platform::Status(const std::string&)> remove) {
  removal_override() = std::move(remove);
}

TempHome::RemovalOverride::~RemovalOverride() { removal_override() = nullptr; }

}  // namespace primer
