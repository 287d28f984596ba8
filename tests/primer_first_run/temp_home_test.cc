/*
 * Tests how TempHome names, retries, fails and removes, and how a scenario reports a home that
 * stays behind. Every test works under a private base directory, itself a TempHome, which clears
 * up what the test leaves there. ScriptedRandom makes names predictable: each draw picks one
 * character after ".tmp", so a collision is arranged by creating the expected directory
 * beforehand.
 */
#include "tests/primer_first_run/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runner/failure.h"
#include "tests/primer_first_run/scenario_frame.h"
#include "tests/primer_first_run/test_support.h"

namespace primer {
namespace {

namespace fs = std::filesystem;

// A private base directory per test, removed afterwards.
class TempHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto home = TempHome::create();
    ASSERT_TRUE(home.ok()) << home.error().render();
    base_.emplace(std::move(home.value()));
  }
  const std::string& base() const { return base_->path(); }
  std::optional<TempHome> base_;
};

// Draws a fixed sequence of values; counts reseeds.
class ScriptedRandom final : public NameRandom {
 public:
  explicit ScriptedRandom(std::vector<std::uint64_t> values) : values_(std::move(values)) {}
  std::uint64_t next() override {
    // Past the end the last value repeats, so the script {0} spells AAAAAA for every name. The
    // script must hold at least one value, or size() - 1 would wrap round.
    const std::uint64_t v = values_[std::min(at_, values_.size() - 1)];
    ++at_;
    return v;
  }
  void reseed_from_os() override { reseeds_at_draw.push_back(at_); }
  std::vector<std::size_t> reseeds_at_draw;

 private:
  std::vector<std::uint64_t> values_;
  std::size_t at_ = 0;
};

// Stretches each value over one whole name; the 6 must match TempHome::kRandomChars. For example
// {0, 1} becomes six zeros and six ones, which spell .tmpAAAAAA and .tmpBBBBBB.
std::vector<std::uint64_t> repeat(std::vector<std::uint64_t> each_name) {
  std::vector<std::uint64_t> out;
  for (auto v : each_name) out.insert(out.end(), 6, v);
  return out;
}

TEST_F(TempHomeTest, FreshOwnerOnlyDirectoriesDirectlyUnderTheTemporaryDirectory) {
  testing::ScopedEnv env;
  // Which variable names the temporary directory depends on the system, so all three point at the
  // private base.
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.set(name, base());
  auto a = TempHome::create();
  auto b = TempHome::create();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->path(), b->path());
  for (const TempHome* home : {&*a, &*b}) {
    const fs::path p(home->path());
    EXPECT_TRUE(p.is_absolute());
    EXPECT_EQ(p.parent_path(), fs::path(base()).lexically_normal());
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")))
        << p.filename();
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_TRUE(fs::is_empty(p));
    if (testing::kPosixHost) {
      // The mask keeps the nine read, write and execute bits, so a set-group-ID bit inherited from
      // the parent does not matter; owner_all is 0700.
      EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
    }
  }
}

TEST_F(TempHomeTest, RelativeBaseIsMadeAbsolute) {
  const fs::path old = fs::current_path();
  fs::current_path(base());
  ScriptedRandom random(repeat({0}));
  auto home = TempHome::create_in(".", random);
  // The working directory belongs to the whole process, so it is put back before an assertion can
  // leave the test.
  fs::current_path(old);
  ASSERT_TRUE(home.ok()) << home.error().render();
  // The system may report the working directory with links resolved, so the base is resolved too
  // before the two are compared.
  EXPECT_EQ(home->path(), platform::join_path(fs::canonical(base()).string(), ".tmpAAAAAA"));
}

TEST_F(TempHomeTest, CollisionsAreRetriedAndTheGeneratorReseededBeforeTheFourthAttempt) {
  for (const char* taken : {".tmpAAAAAA", ".tmpBBBBBB", ".tmpCCCCCC"}) {
    fs::create_directory(fs::path(base()) / taken);
  }
  ScriptedRandom random(repeat({0, 1, 2, 3}));
  auto home = TempHome::create_in(base(), random);
  ASSERT_TRUE(home.ok()) << home.error().render();
  EXPECT_EQ(fs::path(home->path()).filename(), ".tmpDDDDDD");
  // Three taken names use 3 * 6 = 18 draws, so the reseed is seen at draw 18. A single entry also
  // shows that it happens only once.
  EXPECT_EQ(random.reseeds_at_draw, std::vector<std::size_t>{18});
}

TEST_F(TempHomeTest, GivesUpAfterEveryCandidateCollided) {
  fs::create_directory(fs::path(base()) / ".tmpAAAAAA");
  // With one scripted value every candidate is .tmpAAAAAA, which is taken, so the loop runs
  // through all its attempts.
  ScriptedRandom random({0});
  auto home = TempHome::create_in(base(), random);
  ASSERT_FALSE(home.ok());
  EXPECT_EQ(home.error().kind(), platform::ErrorKind::AlreadyExists);
  EXPECT_EQ(home.error().message(), base() + ": too many temporary files exist");
  // The final error is built by create_in itself and not by a system call, so it carries no system
  // code.
  EXPECT_FALSE(home.error().code().has_value());
  if (testing::kPosixHost) {
    EXPECT_EQ(home.error().render(), "Error { kind: AlreadyExists, message: \"" + base() +
                                         ": too many temporary files exist\" }");
  }
}

TEST_F(TempHomeTest, OtherErrorsEndTheAttemptTaggedWithTheCandidate) {
  ScriptedRandom random({0});
  // The base itself is missing, so the first creation fails with something other than
  // AlreadyExists and must not be retried.
  const std::string missing = platform::join_path(base(), "missing");
  auto home = TempHome::create_in(missing, random);
  ASSERT_FALSE(home.ok());
  EXPECT_EQ(home.error().kind(), platform::ErrorKind::NotFound);
  EXPECT_NE(home.error().message().find(platform::join_path(missing, ".tmpAAAAAA")),
            std::string::npos);
}

// Links are made with the platform's own call (symlink, CreateSymbolicLinkW),
// so that on Windows the test shows reparse points removed without being
// entered. Where the system makes no links (Windows without the privilege;
// Wine reports success and makes nothing) the test is skipped, not passed.
TEST_F(TempHomeTest, RemovalTakesTheTreeButNeverFollowsLinksOut) {
  const fs::path outside = fs::path(base()) / "outside";
  fs::create_directories(outside / "inner");
  std::ofstream(outside / "keep.txt") << "keep";
  std::ofstream(outside / "inner" / "deep.txt") << "deep";
  auto link = [](const fs::path& target, const fs::path& at) {
    // symlink_status looks at the link itself. Following it would report the dangling link below
    // as absent even though it was made.
    return platform::create_symlink(target.string(), at.string()).ok() &&
           fs::exists(fs::symlink_status(at));
  };
  std::string home_path;
  {
    // The home lives only in this inner scope, so its destructor does the removal; home_path is
    // kept outside for the checks that follow.
    ScriptedRandom random(repeat({7}));
    auto home = TempHome::create_in(base(), random);
    ASSERT_TRUE(home.ok());
    home_path = home->path();
    const fs::path h(home_path);
    fs::create_directories(h / "a" / "b" / "c");
    std::ofstream(h / "a" / "b" / "c" / "f") << "x";
    if (!link(outside, h / "escape")) GTEST_SKIP() << "this system makes no symbolic links";
    ASSERT_TRUE(link(outside, h / "a" / "escape2"));
    ASSERT_TRUE(link(outside / "keep.txt", h / "file-link"));
    // A removal that decided by following links would take this one for missing and leave the
    // entry, and so the home, behind.
    ASSERT_TRUE(link(h / "nowhere", h / "dangling"));
    fs::permissions(h / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(h / "a" / "b", fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(home_path)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "inner" / "deep.txt"));
}

TEST_F(TempHomeTest, AHomeRemovedBySomeoneElseIsDroppedQuietly) {
  ScriptedRandom random(repeat({5}));
  // The home outlives its directory here: remove() finds the path gone and returns success without
  // starting a tree removal.
  auto home = TempHome::create_in(base(), random);
  ASSERT_TRUE(home.ok());
  fs::remove_all(home->path());
  // The destructor runs at the end of scope: no crash, nothing printed.
}

// A home the removal leaves behind fails its scenario, whether the scenario
// had passed or had already failed, with a notice that names the home and
// the first error; the environment was restored before the removal began.
TEST_F(TempHomeTest, AHomeLeftBehindFailsItsScenario) {
  struct Case {
    const char* name;
    bool body_fails;
  };
  constexpr Case kCases[] = {{"scenario that had passed", false},
                             {"scenario already failing", true}};
  testing::ScopedEnv env;
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env.set(name, base());
  env.set("ZIR_HOME", "before");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string home;
    std::optional<std::string> zir_home_at_removal;
    // Stands in for the removal of any TempHome while it lives. It ends with each round of the
    // loop, so the fixture's base is still removed for real.
    TempHome::RemovalOverride stuck([&](const std::string& path) -> platform::Status {
      home = path;
      // Sampled at the moment of removal: reading "before" here shows that the scenario's own
      // settings were already undone.
      zir_home_at_removal = platform::get_env("ZIR_HOME");
      return platform::Error::custom(platform::ErrorKind::PermissionDenied,
                                     path + "/stuck: cannot remove");
    });
    unsigned frame_line = 0;
    const testing::Captured captured = testing::run_captured([&] {
      // Records the line of the ScenarioFrame declaration, which must stay on the very next line
      // for the location check below to hold.
      frame_line = __LINE__ + 1;
      ScenarioFrame frame;
      if (c.body_fails) RUNNER_FAIL("the check failed");
    });
    const std::string left = "temporary home left behind: " + home +
                             ": Error { kind: PermissionDenied, message: " +
                             runner::debug(home + "/stuck: cannot remove") + " }";
    EXPECT_TRUE(captured.failed);
    // If the body failed first, its message stays the failure's message and the leftover home
    // appears only in the notice; otherwise the leftover home is the failure.
    EXPECT_EQ(captured.message, c.body_fails ? "the check failed" : left);
    EXPECT_EQ(zir_home_at_removal, std::optional<std::string>("before"));
    // The notice points at the scenario's frame.
    EXPECT_NE(captured.notice.find("temp_home_test.cc:" + std::to_string(frame_line) + ":"),
              std::string::npos)
        << captured.notice;
    const std::string::size_type at = captured.notice.find(left + "\n");
    EXPECT_NE(at, std::string::npos) << captured.notice;
    if (c.body_fails) {
      // The original failure must come first in the notice, ahead of what the clean-up adds.
      EXPECT_LT(captured.notice.find("the check failed\n"), at) << captured.notice;
    }
    // The override left the directory in place. Calling remove_tree directly goes round it, since
    // only TempHome::remove() consults the override.
    ASSERT_TRUE(platform::remove_tree(home).ok());
  }
}

}  // namespace
}  // namespace primer
