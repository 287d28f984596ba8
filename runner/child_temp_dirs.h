// The temporary directories of the tests' own processes
// (TEST_RUNNER_ISOLATION=process): one per child, made by the runner under
// the system's temporary directory before the child starts, and removed by
// the runner with the platform's safe removal once the child has ended, so
// that what a test's process leaves there (a product's home, say) never
// outlives it, even when the process was killed or crashed.
//
// A directory that its child left as it was made (empty, its owner's
// alone, the same directory) is kept instead and handed to a later child
// under a fresh random name: a rename costs the file system a tenth of
// making a directory and removing it, which in process mode is most of
// what a trivial test costs beyond its process. Nothing a test left is
// ever handed on; the kept ones go when the run ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"

namespace runner {

// The directories of one run, made under one base. Safe from several
// threads at once.
class ChildTempDirs {
 public:
  // Directories under `base`, made absolute now (a relative TMPDIR would
  // otherwise move with the working directory). Fails when it cannot be.
  static platform::Result<ChildTempDirs> under(const std::string& base);
  ChildTempDirs(ChildTempDirs&& other) noexcept;  // not while in use
  ChildTempDirs(const ChildTempDirs&) = delete;
  ChildTempDirs& operator=(const ChildTempDirs&) = delete;

  ~ChildTempDirs();

  // A new empty directory of a fresh random name, readable by its owner
  // only, for one child; an error naming the path when it cannot be made,
  // and kind Interrupted once close_all() has run.
  platform::Result<std::string> make();
  // Removes the directory `make()` gave, with everything in it, or keeps it
  // for a later make() when its child left it as it was made. An error
  // names the entry that stayed; a directory close_all() already took is
  // no error.
  platform::Status remove(const std::string& path);
  // Removes every directory still made or kept, makes no more, and waits
  // for the removals under way on other threads: for a run that ends,
  // with its tests' processes abandoned or not, once they have ended.
  void close_all();

 private:
  explicit ChildTempDirs(std::string base) : base_(std::move(base)) {}
  std::optional<std::string> reuse_kept();
  std::string base_;
  std::mutex mutex_;
  std::condition_variable removed_;
  std::set<std::string> made_;     // made and not yet removed
  std::vector<std::string> kept_;  // left as made, for later children
  std::size_t removing_ = 0;       // removals under way
  bool closed_ = false;
};

}  // namespace runner
