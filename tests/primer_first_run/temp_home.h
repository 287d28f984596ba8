// The per-scenario temporary home: a fresh, empty, owner-only directory
// directly under the system's temporary directory, removed with everything in
// it when the scenario ends.
//
// The product uses it as its home and as the plugin root, and may leave
// anything behind in it, including a symbolic link that points outside: the
// removal unlinks such a link and never enters it, so nothing outside the
// home is ever touched. A home that cannot be removed whole is reported by
// remove(), which the scenario frame turns into a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/error.h"

namespace primer {

// Where candidate names come from: a fast generator that can be reseeded from
// the system's random source. Tests inject their own to force collisions.
class NameRandom {
 public:
  virtual ~NameRandom() = default;
  virtual std::uint64_t next() = 0;
  // Called once, before the fourth attempt.
  virtual void reseed_from_os() = 0;
};

class TempHome {
 public:
  // Characters of a candidate name after ".tmp".
  static constexpr int kRandomChars = 6;
  // Candidates tried before giving up.
  static constexpr std::uint32_t kMaxAttempts = 65536;

  // Creates ".tmp" + 6 random letters or digits under the system's temporary
  // directory (TMPDIR honoured; a relative base is made absolute), mode 0700,
  // retrying on a name collision. Fails with the creation error tagged with
  // the candidate path, or, when every candidate collided, with an error of
  // kind AlreadyExists, "too many temporary files exist", tagged with the
  // base directory.
  static platform::Result<TempHome> create();
  // The same under `base` with names drawn from `random` (tests).
  static platform::Result<TempHome> create_in(const std::string& base, NameRandom& random);

  TempHome(TempHome&& other) noexcept;
  TempHome& operator=(TempHome&&) = delete;
  TempHome(const TempHome&) = delete;
  // Removes the directory tree unless remove() already did; errors are
  // ignored here (nothing can report them).
  ~TempHome();

  // Removes the directory tree now. Ok when it is gone, also when someone
  // else removed it first; otherwise the first error met, which names the
  // entry that stayed. Later calls, and the destructor, do nothing.
  platform::Status remove();

  // Replaces the tree removal for the lifetime of the object (tests that
  // show how a home left behind is reported). Not for concurrent use.
  class RemovalOverride {
   public:
    explicit RemovalOverride(std::function<platform::Status(const std::string&)> remove);
    RemovalOverride(const RemovalOverride&) = delete;
    RemovalOverride& operator=(const RemovalOverride&) = delete;
    ~RemovalOverride();
  };

  // The absolute path of the directory.
  const std::string& path() const { return path_; }

 private:
  explicit TempHome(std::string path) : path_(std::move(path)) {}
  std::string path_;
  bool removed_ = false;
};

}  // namespace primer
