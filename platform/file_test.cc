#include "platform/file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr bool kPosixHost = !kIsWindows;

std::string content_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whether this system makes a symbolic link to a directory (Windows without
// the privilege does not; Wine reports success and makes nothing).
bool can_link(const fs::path& scratch) {
  const fs::path probe = scratch / "probe-link";
  const bool made = create_symlink(scratch.string(), probe.string()).ok() &&
                    fs::is_symlink(fs::symlink_status(probe));
  std::error_code ignored;
  fs::remove(probe, ignored);
  return made;
}

// A private directory per test under the system's temporary directory.
class RemoveTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    base_ = fs::path(system_temp_dir()) / ("file_test-" + std::to_string(stamp));
    fs::create_directories(base_);
  }
  void TearDown() override {
    if (fs::exists(fs::symlink_status(base_))) (void)remove_tree(base_.string());
  }
  fs::path base_;
};

// The layout that the racing swaps play with: d0..d9 holding f0..f29, once in
// the directory outside and once in each directory of the home that gets
// swapped, so that a removal that resolved a path again through a link
// swapped in would find and delete the files outside.
constexpr int kDirs = 10;
constexpr int kFiles = 30;

void fill_layout(const fs::path& top, const std::string& tag) {
  for (int d = 0; d < kDirs; ++d) {
    const fs::path dir = top / ("d" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < kFiles; ++f) {
      put(dir / ("f" + std::to_string(f)),
          tag + " d" + std::to_string(d) + "/f" + std::to_string(f));
    }
  }
}

int damaged_files(const fs::path& outside) {
  int damaged = 0;
  for (int d = 0; d < kDirs; ++d) {
    for (int f = 0; f < kFiles; ++f) {
      const std::string name = "d" + std::to_string(d) + "/f" + std::to_string(f);
      if (content_of(outside / name) != "outside " + name) ++damaged;
    }
  }
  return damaged;
}

// What a process left behind by the product does while the home goes: swaps
// each of `roots` for a link to `outside` and back, until told to stop. A
// directory already removed is left alone.
class SwapRacer {
 public:
  SwapRacer(std::vector<fs::path> roots, fs::path outside)
      : roots_(std::move(roots)), outside_(std::move(outside)), thread_([this] { run(); }) {}
  ~SwapRacer() {
    stop_ = true;
    thread_.join();
  }
  // Waits until a few swaps have happened.
  void wait_for_swaps(int count) const {
    while (swaps_ < count) std::this_thread::yield();
  }

 private:
  void run() {
    while (!stop_) {
      for (const fs::path& real : roots_) {
        const fs::path aside = real.string() + ".swap";
        std::error_code ec;
        fs::rename(real, aside, ec);
        if (ec) continue;
        fs::create_directory_symlink(outside_, real, ec);
        ++swaps_;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        fs::remove(real, ec);
        fs::rename(aside, real, ec);
      }
    }
  }
  std::vector<fs::path> roots_;
  fs::path outside_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

// Directories of the tree are swapped for links to a directory outside while
// it is being removed, many times over: the files outside stay byte for byte,
// and the tree still goes whole.
TEST_F(RemoveTreeTest, DirectoriesSwappedForLinksMidwayNeverLeadOutside) {
  const fs::path outside = base_ / "outside";
  fill_layout(outside, "outside");
  if (!can_link(base_)) GTEST_SKIP() << "this system makes no symbolic links";
  constexpr int kTrials = 12;
  for (int trial = 0; trial < kTrials; ++trial) {
    const fs::path home = base_ / ("home" + std::to_string(trial));
    std::vector<fs::path> roots;
    for (int s = 0; s < 4; ++s) {
      roots.push_back(home / ("s" + std::to_string(s)));
      fill_layout(roots.back(), "home");
    }
    Status removed;
    {
      SwapRacer racer(roots, outside);
      racer.wait_for_swaps(3);
      removed = remove_tree(home.string());
    }
    ASSERT_EQ(damaged_files(outside), 0) << "trial " << trial;
    EXPECT_TRUE(removed.ok()) << "trial " << trial << ": " << removed.error().render();
    EXPECT_FALSE(fs::exists(fs::symlink_status(home))) << "trial " << trial;
  }
}

// A link as the root itself, and links inside pointing at a directory, a
// file and nowhere: each link goes, what it points at stays.
TEST_F(RemoveTreeTest, LinksAreRemovedThemselvesNeverFollowed) {
  const fs::path outside = base_ / "outside";
  fill_layout(outside, "outside");
  if (!can_link(base_)) GTEST_SKIP() << "this system makes no symbolic links";
  const fs::path home = base_ / "home";
  fs::create_directories(home / "a" / "b");
  ASSERT_TRUE(create_symlink(outside.string(), (home / "a" / "b" / "dir-link").string()).ok());
  ASSERT_TRUE(create_symlink((outside / "d0" / "f0").string(), (home / "file-link").string()).ok());
  ASSERT_TRUE(create_symlink((home / "nowhere").string(), (home / "dangling").string()).ok());
  const fs::path root_link = base_ / "root-link";
  ASSERT_TRUE(create_symlink(outside.string(), root_link.string()).ok());

  EXPECT_TRUE(remove_tree(root_link.string()).ok());
  EXPECT_TRUE(remove_tree(home.string()).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_link)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(home)));
  EXPECT_EQ(damaged_files(outside), 0);
}

// Open descriptors in the process (Linux), to show none is left open.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Deeper than any path the system resolves at once (PATH_MAX), and deeper
// than the descriptors a process may hold: the tree goes whole. It is built
// in pieces moved under one another, so that no path handed over is long.
TEST_F(RemoveTreeTest, TreeDeeperThanAnyPathGoesWhole) {
  if (!kPosixHost) GTEST_SKIP() << "POSIX only: long paths behave differently on Windows";
  constexpr int kPiece = 500;
  constexpr int kPieces = 10;
  fs::path chain;
  for (int i = 0; i < kPiece; ++i) chain /= "d";
  const fs::path tree = base_ / "tree";
  fs::create_directories(tree / chain);
  put(tree / chain / "bottom", "x");
  for (int piece = 1; piece < kPieces; ++piece) {
    const fs::path next = base_ / "next";
    fs::create_directories(next / chain);
    put(next / "top-file", "x");
    fs::rename(tree, next / chain / "tree");
    fs::rename(next, tree);
  }
  const std::size_t before = open_descriptors();
  const Status removed = remove_tree(tree.string());
  EXPECT_TRUE(removed.ok()) << removed.error().render();
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(RemoveTreeTest, HundredThousandFilesGo) {
  if (!kPosixHost) GTEST_SKIP() << "under Wine, making the files alone takes minutes";
  const fs::path tree = base_ / "tree";
  constexpr int kDirsOfFiles = 100;
  constexpr int kFilesEach = 1000;
  for (int d = 0; d < kDirsOfFiles; ++d) {
    const fs::path dir = tree / ("d" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < kFilesEach; ++f) {
      ASSERT_TRUE(write_file((dir / std::to_string(f)).string(), "").ok());
    }
  }
  const Status removed = remove_tree(tree.string());
  EXPECT_TRUE(removed.ok()) << removed.error().render();
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
}

// Directories and files their owner took rights away from go all the same,
// nested inside one another. (The superuser is not held back by modes; the
// end-to-end run as an ordinary user shows the same for the suite.)
TEST_F(RemoveTreeTest, EntriesWithoutPermissionsGo) {
  if (!kPosixHost) GTEST_SKIP() << "POSIX modes";
  using P = fs::perms;
  struct Case {
    const char* name;
    P dir;
  };
  constexpr Case kCases[] = {
      {"no permissions", P::none},
      {"read-only", P::owner_read | P::owner_exec},
      {"readable, not searchable", P::owner_read},
      {"searchable, not readable", P::owner_exec | P::owner_write},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path tree = base_ / "tree";
    const fs::path outer = tree / "outer";
    const fs::path inner = outer / "inner";
    fs::create_directories(inner);
    put(outer / "f", "x");
    put(inner / "f", "x");
    fs::permissions(inner / "f", P::owner_read);
    fs::permissions(inner, c.dir);
    fs::permissions(outer, c.dir);
    const Status removed = remove_tree(tree.string());
    EXPECT_TRUE(removed.ok()) << removed.error().render();
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  }
}

// What a path leads to decides whether read_file takes it: only a regular
// file is read, and nothing else is opened in a way that could wait (a FIFO
// with no writer would hold a plain open forever). The device stands for
// one that never ends.
using ReadFileTest = RemoveTreeTest;  // the same private directory

TEST_F(ReadFileTest, TakesRegularFilesOnlyAndNeverWaits) {
  const std::string file = (base_ / "f").string();
  ASSERT_TRUE(write_file(file, "12345").ok());
  const std::string device = kIsWindows ? "NUL" : "/dev/zero";
  const std::string fifo = (base_ / "fifo").string();
  const bool have_fifo = create_fifo(fifo).ok();
  EXPECT_EQ(have_fifo, !kIsWindows);
  struct Case {
    std::string path;
    PathKind kind;
    bool readable;
  };
  std::vector<Case> cases = {{file, PathKind::kRegular, true},
                             {base_.string(), PathKind::kDirectory, false},
                             {(base_ / "missing").string(), PathKind::kMissing, false},
                             {device, PathKind::kOther, false}};
  if (have_fifo) cases.push_back({fifo, PathKind::kOther, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_kind(c.path), c.kind);
    const auto read = read_file(c.path);
    EXPECT_EQ(read.ok(), c.readable);
    if (c.kind == PathKind::kOther) {
      EXPECT_EQ(read.error().kind(), ErrorKind::InvalidInput);
    }
  }
  // A limit lets the file through up to its size, and not one byte past.
  EXPECT_EQ(read_file(file, 5).value(), "12345");
  const auto over = read_file(file, 4);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(over.error().plain(), "larger than 4 bytes: " + file);
}

// Read-only entries stop a plain removal on Windows (the attribute) and, for
// anyone but the superuser, on POSIX (the directory's mode): they go all the
// same. The end-to-end run as an ordinary user covers the POSIX side.
TEST_F(RemoveTreeTest, ReadOnlyEntriesGo) {
  const std::string home = (base_ / "home").string();
  const std::string locked = join_path(home, "locked");
  const std::string file = join_path(locked, "f");
  ASSERT_TRUE(create_directory(home).ok());
  ASSERT_TRUE(create_directory(locked).ok());
  ASSERT_TRUE(write_file(file, "x").ok());
  ASSERT_TRUE(make_read_only(file).ok());
  ASSERT_TRUE(make_read_only(locked).ok());
  EXPECT_TRUE(remove_tree(home).ok());
  EXPECT_FALSE(path_exists(home));
}

TEST_F(RemoveTreeTest, WhatIsNotThereIsNotFound) {
  const Status removed = remove_tree((base_ / "missing").string());
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().kind(), ErrorKind::NotFound);
}

// A directory counts as just made only while it is empty, its owner's alone
// and itself (a link to one does not count); Windows never answers yes.
TEST_F(RemoveTreeTest, PristineDirectoryIsOnlyOneLeftAsMade) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& dir);
    bool pristine;
  };
  const Case cases[] = {
      {"as made", [](const fs::path&) {}, true},
      {"a file in it", [](const fs::path& dir) { put(dir / "f", "x"); }, false},
      {"an empty directory in it", [](const fs::path& dir) { fs::create_directory(dir / "d"); },
       false},
      {"a hidden file in it", [](const fs::path& dir) { put(dir / ".f", ""); }, false},
      {"opened to others",
       [](const fs::path& dir) {
         fs::permissions(dir, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
       },
       false},
      {"gone", [](const fs::path& dir) { fs::remove(dir); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = base_ / ("d" + std::to_string(n++));
    ASSERT_TRUE(create_directory_exclusive(dir.string()).ok());
    c.change(dir);
    EXPECT_EQ(is_pristine_private_directory(dir.string()), c.pristine && kPosixHost);
  }
  if (can_link(base_)) {
    const fs::path target = base_ / "target";
    ASSERT_TRUE(create_directory_exclusive(target.string()).ok());
    ASSERT_TRUE(create_symlink(target.string(), (base_ / "link").string()).ok());
    EXPECT_FALSE(is_pristine_private_directory((base_ / "link").string()));
  }
}

// A rename never replaces what is there already, a file or an empty
// directory alike; the source then stays where it was.
TEST_F(RemoveTreeTest, RenameExclusiveNeverReplaces) {
  const std::string from = (base_ / "from").string();
  ASSERT_TRUE(create_directory_exclusive(from).ok());
  put(fs::path(from) / "kept", "x");
  const std::string to = (base_ / "to").string();
  ASSERT_TRUE(rename_exclusive(from, to).ok());
  EXPECT_FALSE(path_exists(from));
  EXPECT_EQ(content_of(fs::path(to) / "kept"), "x");

  const std::string empty_dir = (base_ / "empty").string();
  const std::string file = (base_ / "file").string();
  ASSERT_TRUE(create_directory_exclusive(empty_dir).ok());
  put(file, "y");
  for (const std::string& taken : {empty_dir, file}) {
    SCOPED_TRACE(taken);
    const Status refused = rename_exclusive(to, taken);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), ErrorKind::AlreadyExists);
    EXPECT_EQ(content_of(fs::path(to) / "kept"), "x");
  }
  EXPECT_EQ(content_of(file), "y");
}

}  // namespace
}  // namespace platform
