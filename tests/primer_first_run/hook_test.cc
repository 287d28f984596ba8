/*
 * Checks how run_hook_check starts the product as a child process: the environment, arguments and
 * payload it receives, and the messages shown when it cannot be found or started. The fixture
 * points the product variable at a fake binary, which writes what it received to a dump file
 * inside a temporary home; the tests run the hook, then read that file back and compare. The
 * process environment is the shared state, so changes go through ScopedEnv, which puts the old
 * values back. The last tests need no child and compare message texts and environment lists
 * directly.
 */
#include "tests/primer_first_run/hook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/env.h"
#include "platform/file.h"
#include "tests/primer_first_run/sentinel.h"
#include "tests/primer_first_run/temp_home.h"
#include "tests/primer_first_run/test_support.h"

namespace primer {
namespace {

namespace fs = std::filesystem;
using testing::run_captured;
using testing::ScopedEnv;

// Runs the fake product in a fresh home with the given modes.
class RunHookCheckTest : public ::testing::Test {
 protected:
  // An ASSERT that fails here makes gtest skip the test body, so tests can use home_ without
  // checking that it holds a value.
  void SetUp() override {
    auto home = TempHome::create();
    ASSERT_TRUE(home.ok());
    // TempHome deletes its move assignment, so the optional is filled by constructing in place
    // from the moved value.
    home_.emplace(std::move(home.value()));
    env_.set("BUILD_BIN_EXE_qor", std::string(FAKE_QOR_PATH));
    // A launcher set by the surrounding build would otherwise be put in front of the fake product
    // and change the arguments and environment that the tests compare.
    env_.set(launcher_variable(), std::nullopt);
    dump_ = home_->path() + "/dump.txt";
    env_.set("FAKE_QOR_DUMP", dump_);
  }
  // Runs the hook once in the fixture's home. A failure signal is caught by run_captured and
  // becomes a non-fatal failure with the notice, in which case the returned HookOutput is still
  // the default one.
  HookOutput run(const std::string& modes, std::string_view payload = "{}",
                 const EnvPairs& extra = {}) {
    // The modes travel through this process's own environment, which the child inherits. Repeated
    // calls are fine: ScopedEnv restores in reverse order, so the value from before the first call
    // is put back last.
    env_.set("FAKE_QOR_MODE", modes);
    HookOutput out;
    auto c = run_captured([&] { out = run_hook_check(home_->path(), payload, extra); });
    EXPECT_FALSE(c.failed) << c.notice;
    return out;
  }
  // The dump's "env=" lines as a map; "arg=" lines in order; "fd=" lines.
  std::map<std::string, std::string> dumped_env() {
    std::map<std::string, std::string> env;
    for (const auto& line : dump_lines("env=")) {
      // Splits at the first equals sign, so a value that contains one stays whole: "A=b=c" gives
      // name "A" and value "b=c".
      const auto eq = line.find('=');
      env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
  }
  // Returns the dump lines that start with the prefix, in file order and with the prefix cut off.
  // An unreadable dump fails the test and gives an empty list.
  std::vector<std::string> dump_lines(const std::string& prefix) {
    std::vector<std::string> out;
    auto text = platform::read_file(dump_);
    EXPECT_TRUE(text.ok());
    if (!text) return out;
    std::size_t at = 0;
    while (at < text->size()) {
      const auto end = text->find('\n', at);
      // On a last line without a line feed, end is npos and the huge count is clamped by substr.
      // For "env=A=1\nfd=0" the first pass takes 0 to 7 and moves to 8; the second takes the rest
      // and sets at to the size, 12, which ends the loop.
      const std::string line = text->substr(at, end - at);
      if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
      at = end == std::string::npos ? text->size() : end + 1;
    }
    return out;
  }

  // Members are destroyed in reverse order, so env_ restores the variables before home_ removes
  // the directory they point into.
  std::optional<TempHome> home_;
  ScopedEnv env_;
  std::string dump_;
};

TEST_F(RunHookCheckTest, ChildGetsTheFixedEnvironmentAndOursIsUntouched) {
  PRIMER_POSIX_ONLY();
  env_.set("QOR_SESSION_ID", "leak");
  env_.set("QOR_ECHO_COMMUNE", "1");
  env_.set("QOR_HANDOFF_CHILD", "1");
  env_.set("QOR_SKIP_RESUME", "1");
  env_.set("HOME", "/somewhere/else");
  env_.set("ZIR_TRAMPOLINE_GUARD", "0");
  env_.set("PRIMER_UNRELATED", "kept");
  // run() sets this same value again. Setting it before the snapshot keeps that from showing up as
  // a difference in the comparison after the run.
  env_.set("FAKE_QOR_MODE", "dump");
  const auto ours_before = platform::env_snapshot();
  run("dump", "{}",
      {{"QOR_ECHO_COMMUNE", "1"}, {"ZIR_TRAMPOLINE_GUARD", "2"}, {"EXTRA_PAIR", "x"}});
  EXPECT_EQ(platform::env_snapshot(), ours_before);

  // The expectation starts from our whole environment, so PRIMER_UNRELATED and everything else not
  // named below must reach the child unchanged. Maps are compared, so order does not matter here.
  std::map<std::string, std::string> expected(ours_before.begin(), ours_before.end());
  const std::string& home = home_->path();
  for (const char* name : {"ZIR_HOME", "CLAUDE_PLUGIN_ROOT", "HOME", "USERPROFILE"})
    expected[name] = home;
  expected["ZIR_OVERRIDE_PKG_VERSION"] = "9.9.9";
  // Three values compete: ours is "0", the fixed one is "1", and the extra pair's "2" wins because
  // extra pairs are applied last.
  expected["ZIR_TRAMPOLINE_GUARD"] = "2";
  expected.erase("QOR_SESSION_ID");
  expected.erase("QOR_HANDOFF_CHILD");
  expected.erase("QOR_SKIP_RESUME");
  // Removed from the inherited environment like the three above, but brought back by the extra
  // pair. Both values are "1", so the removal itself is only shown by the next test.
  expected["QOR_ECHO_COMMUNE"] = "1";
  expected["EXTRA_PAIR"] = "x";
  EXPECT_EQ(dumped_env(), expected);
  EXPECT_EQ(dump_lines("arg="), (std::vector<std::string>{FAKE_QOR_PATH, "hook-check"}));
}

TEST_F(RunHookCheckTest, WithoutExtraPairsTheRemovedVariablesStayRemoved) {
  env_.set("QOR_ECHO_COMMUNE", "1");
  env_.set("QOR_SESSION_ID", "leak");
  run("dump");
  const auto env = dumped_env();
  EXPECT_EQ(env.count("QOR_ECHO_COMMUNE"), 0u);
  EXPECT_EQ(env.count("QOR_SESSION_ID"), 0u);
  EXPECT_EQ(env.at("ZIR_TRAMPOLINE_GUARD"), "1");
}

TEST_F(RunHookCheckTest, PayloadBytesArriveExactly) {
  // Mixes a two-byte UTF-8 character with an escaped line feed, which is a backslash and an "n" in
  // the payload, so any re-encoding or unescaping on the way would change the bytes.
  const std::string payload = "{\"session_id\":\"s\xC3\xA9\",\"x\":\"\\n\"}";
  run("dump", payload);
  EXPECT_EQ(platform::read_file(dump_ + ".payload").value(), payload);
}

TEST_F(RunHookCheckTest, LauncherComesFirstSplitAtEverySpace) {
  PRIMER_POSIX_ONLY();
  // Split at the space, this runs the env utility with an assignment, followed by the product and
  // its argument. Unsplit, the whole text would be taken for one program name.
  env_.set(launcher_variable(), "env FAKE_QOR_FROM_LAUNCHER=yes");
  run("dump");
  EXPECT_EQ(dumped_env().at("FAKE_QOR_FROM_LAUNCHER"), "yes");
  EXPECT_EQ(launcher_variable(), "BUILD_TARGET_X86_64_UNKNOWN_LINUX_GNU_RUNNER");
}

// A temp directory whose name is not ASCII (a Windows user called José has
// one) and a value beyond the Basic Multilingual Plane: the home is made and
// removed there, and the child reads the very same UTF-8.
TEST_F(RunHookCheckTest, NonAsciiHomeAndValuesReachTheChildIntact) {
  const std::string temp = platform::join_path(home_->path(), "tmp-caf\xC3\xA9-\xE2\x9C\x93");
  ASSERT_TRUE(platform::create_directory(temp).ok());
  // Which of these names the temporary directory depends on the platform, so all three are set.
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env_.set(name, temp);
  auto created = TempHome::create();
  ASSERT_TRUE(created.ok());
  // Held in an optional so that the destructor can be run in the middle of the test, by reset()
  // below.
  std::optional<TempHome> home(std::move(created.value()));
  ASSERT_TRUE(home->path().starts_with(temp)) << home->path();

  // The last character, U+1F600, takes four bytes in UTF-8 and a surrogate pair in UTF-16, so a
  // conversion that handles only single units would damage it.
  const std::string text = "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80";
  env_.set("FAKE_QOR_MODE", "dump,never-emit");
  // Called directly because run() is tied to home_. The dump still lands in home_, since
  // FAKE_QOR_DUMP is unchanged, so dumped_env() works as usual.
  auto c = run_captured([&] { run_hook_check(home->path(), "{}", {{"PRIMER_TEXT", text}}); });
  ASSERT_FALSE(c.failed) << c.notice;
  const auto env = dumped_env();
  EXPECT_EQ(env.at("HOME"), home->path());
  EXPECT_EQ(env.at("ZIR_HOME"), home->path());
  EXPECT_EQ(env.at("PRIMER_TEXT"), text);
  // The child wrote its sentinel there, and we read it back.
  EXPECT_EQ(read_sentinel_file(home->path()).value_or(""), "{\"version\":\"9.9.9\"}");

  // A copy is needed: path() returns a reference into the object that reset() destroys.
  const std::string removed = home->path();
  home.reset();
  EXPECT_FALSE(platform::path_exists(removed));
}

// The product found under a folder whose name is not ASCII still starts.
TEST_F(RunHookCheckTest, ProductUnderANonAsciiPathStarts) {
  const std::string dir = platform::join_path(home_->path(), "bin-caf\xC3\xA9-\xE2\x9C\x93");
  ASSERT_TRUE(platform::create_directory(dir).ok());
  const std::string product = platform::join_path(dir, "qor" + std::string(platform::kExeSuffix));
  // A path built from a plain char string is read in the native narrow encoding, which on Windows
  // need not be UTF-8. Going through u8string states the encoding.
  const auto as_path = [](const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  std::error_code ec;
  fs::copy_file(as_path(FAKE_QOR_PATH), as_path(product), ec);
  ASSERT_FALSE(ec) << ec.message();
  env_.set("BUILD_BIN_EXE_qor", product);

  const HookOutput out = run("dump,never-emit");
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(dumped_env().at("HOME"), home_->path());
}

// A path is bytes on POSIX: one that is not UTF-8 still names the product,
// rather than counting as unset.
TEST_F(RunHookCheckTest, ProductUnderANonUtf8PathStarts) {
  PRIMER_POSIX_ONLY();
  // The bytes FF and FE never occur in valid UTF-8, so any step that insists on decoding the path
  // would lose it.
  const std::string dir = platform::join_path(home_->path(), "bin-\xFF\xFE");
  ASSERT_TRUE(platform::create_directory(dir).ok());
  const std::string product = platform::join_path(dir, "qor");
  std::error_code ec;
  fs::copy_file(FAKE_QOR_PATH, product, ec);
  ASSERT_FALSE(ec) << ec.message();
  env_.set("BUILD_BIN_EXE_qor", product);

  const HookOutput out = run("dump,never-emit");
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(dumped_env().at("HOME"), home_->path());
}

TEST_F(RunHookCheckTest, ProductPathThatIsNotAFile) {
  PRIMER_POSIX_ONLY();
  // A directory exists but is no regular file, so the lookup itself refuses it. run() is not used
  // in this test, because it treats a failure signal as an error.
  env_.set("BUILD_BIN_EXE_qor", home_->path());
  auto c = run_captured([&] { run_hook_check(home_->path(), "{}"); });
  ASSERT_TRUE(c.failed);
  EXPECT_EQ(
      c.message,
      "qor binary must be built: Error { kind: InvalidInput, message: \"not a regular file: " +
          home_->path() + "\" }");
  env_.set("BUILD_BIN_EXE_qor", home_->path() + "/missing");
  c = run_captured([&] { run_hook_check(home_->path(), "{}"); });
  EXPECT_EQ(c.message, "qor binary must be built: Os { code: 2, kind: NotFound, message: \"" +
                           home_->path() + "/missing: No such file or directory\" }");
}

TEST_F(RunHookCheckTest, ProductThatCannotBeStarted) {
  PRIMER_POSIX_ONLY();
  const std::string not_executable = home_->path() + "/qor";
  // A regular file gets past the check that refuses a directory, so the failure comes from
  // posix_spawn instead, with errno 13.
  ASSERT_TRUE(platform::write_file(not_executable, "#!/bin/sh\n").ok());
  env_.set("BUILD_BIN_EXE_qor", not_executable);
  auto c = run_captured([&] { run_hook_check(home_->path(), "{}"); });
  ASSERT_TRUE(c.failed);
  EXPECT_EQ(c.message,
            "qor hook-check subprocess failed to spawn: Os { code: 13, kind: PermissionDenied, "
            "message: \"posix_spawn " +
                not_executable + ": Permission denied\" }");
}

TEST(ProductNotFound, NamesTheVariableAndTheOthers) {
  ScopedEnv env;
  // Variables the build set for other binaries would be listed in the message, so they are all
  // cleared to reach the wording for none.
  for (const auto& [name, value] : platform::env_snapshot()) {
    if (name.starts_with("BUILD_BIN_EXE_")) env.set(name, std::nullopt);
  }
  EXPECT_EQ(
      product_not_found_message(),
      "environment variable `BUILD_BIN_EXE_qor` is not set and no `qor` stands beside the test "
      "executable; only integration tests get BUILD_BIN_EXE_* variables from the build, so run "
      "this "
      "suite as one");
  // Set with zeta first, while the message is expected to list demo first, by bare name and
  // without the values.
  env.set("BUILD_BIN_EXE_zeta", "/z");
  env.set("BUILD_BIN_EXE_demo", "/d");
  EXPECT_EQ(
      product_not_found_message(),
      "environment variable `BUILD_BIN_EXE_qor` is not set and no `qor` stands beside the test "
      "executable; BUILD_BIN_EXE_* variables are set for: \"demo\", \"zeta\"");
}

// Output the capture could not keep is told with how much of which stream
// went, and what was kept is shown as it is.
TEST(LostOutputMessage, SaysHowMuchOfWhichStreamWasLost) {
  const platform::Error read_error =
      platform::Error::custom(platform::ErrorKind::Other, "read: EIO");
  struct Case {
    const char* name;
    platform::OutputLoss out_loss, err_loss;
    const char* expected;
  };
  // Dropped bytes and a read error are independent, and one stream can have both. A count of 0
  // adds no phrase about dropping. The 4 in "cut off after 4 bytes" is the length of the kept
  // text, "kept" or "warn", not part of the loss record.
  const Case kCases[] = {
      {"stdout dropped",
       {5000, std::nullopt},
       {},
       "qor hook-check's output was not kept whole: 5000 bytes of its standard output were "
       "dropped, as there was no memory to hold them; stderr=\"warn\" stdout=\"kept\""},
      {"stderr cut off",
       {},
       {0, read_error},
       "qor hook-check's output was not kept whole: its standard error was cut off after 4 bytes: "
       "read: EIO; stderr=\"warn\" stdout=\"kept\""},
      {"both",
       {7, read_error},
       {9, std::nullopt},
       "qor hook-check's output was not kept whole: 7 bytes of its standard output were dropped, "
       "as there was no memory to hold them, and its standard output was cut off after 4 bytes: "
       "read: EIO; 9 bytes of its standard error were dropped, as there was no memory to hold "
       "them; stderr=\"warn\" stdout=\"kept\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::ProcessResult result;
    result.out = platform::Bytes("kept");
    result.err = platform::Bytes("warn");
    result.out_loss = c.out_loss;
    result.err_loss = c.err_loss;
    const OutputText out = output_text("\"kept\"");
    const OutputText err = output_text("\"warn\"");
    EXPECT_EQ(lost_output_message(result, err, out).str(), c.expected);
  }
}

TEST(HookEnvironment, LaterChangesReplaceEarlierOnesInPlace) {
  const platform::EnvList base = {
      {"A", "1"}, {"HOME", "/old"}, {"QOR_SESSION_ID", "s"}, {"B", "2"}};
  // HOME is replaced where it stood and QOR_SESSION_ID is removed, then the fixed names not yet
  // present are appended. The extra pairs come last: A is still there and changes in place, while
  // QOR_SESSION_ID is gone by then and so goes to the end.
  const platform::EnvList env =
      hook_environment(base, "/h", {{"A", "9"}, {"QOR_SESSION_ID", "back"}});
  const platform::EnvList expected = {{"A", "9"},
                                      {"HOME", "/h"},
                                      {"B", "2"},
                                      {"ZIR_HOME", "/h"},
                                      {"CLAUDE_PLUGIN_ROOT", "/h"},
                                      {"USERPROFILE", "/h"},
                                      {"ZIR_OVERRIDE_PKG_VERSION", "9.9.9"},
                                      {"ZIR_TRAMPOLINE_GUARD", "1"},
                                      {"QOR_SESSION_ID", "back"}};
  EXPECT_EQ(env, expected);
}

TEST(HookEnvironment, ANameHeldTwiceReachesTheChildOnceWithItsNewValue) {
  // A process can be started with duplicate entries; a stale second copy
  // must not reach the hook, whichever copy it reads.
  const platform::EnvList base = {{"HOME", "/h1"},
                                  {"A", "1"},
                                  {"HOME", "/h2"},
                                  {"ZIR_OVERRIDE_PKG_VERSION", "a"},
                                  {"ZIR_OVERRIDE_PKG_VERSION", "b"}};
  const platform::EnvList env = hook_environment(base, "/h", {{"A", "9"}});
  // Each name keeps the position of its first copy and the later copy disappears: HOME stays at
  // index 0, and the version moves up from index 3 to 2 because the second HOME is gone.
  const platform::EnvList expected = {{"HOME", "/h"},
                                      {"A", "9"},
                                      {"ZIR_OVERRIDE_PKG_VERSION", "9.9.9"},
                                      {"ZIR_HOME", "/h"},
                                      {"CLAUDE_PLUGIN_ROOT", "/h"},
                                      {"USERPROFILE", "/h"},
                                      {"ZIR_TRAMPOLINE_GUARD", "1"}};
  EXPECT_EQ(env, expected);
}

}  // namespace
}  // namespace primer
