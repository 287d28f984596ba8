#include "platform/env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/path.h"
#include "platform/process.h"

#ifdef _WIN32
#include "platform/env_test_win32.inc"
#else
#include "platform/env_test_posix.inc"
#endif

namespace platform {
namespace {

constexpr std::string_view kName = "PLATFORM_ENV_TEST_VALUE";

// Puts back what the test changed.
class EnvTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(unset_env(kName).ok()); }
};

// Values come back byte for byte, an empty one included, and a removed
// variable reads as unset both ways.
TEST_F(EnvTest, ValuesRoundTripAndRemovalUnsets) {
  for (const std::string_view value :
       {std::string_view("plain"), std::string_view(""),
        std::string_view("caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"), std::string_view("a=b;c")}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(set_env(kName, value).ok());
    EXPECT_EQ(get_env(kName), std::optional<std::string>(value));
    EXPECT_EQ(get_env_bytes(kName), std::optional<std::string>(value));
    bool in_snapshot = false;
    for (const auto& [name, held] : env_snapshot()) {
      if (name == kName) in_snapshot = held == value;
    }
    EXPECT_TRUE(in_snapshot);
  }
  ASSERT_TRUE(unset_env(kName).ok());
  EXPECT_EQ(get_env(kName), std::nullopt);
  EXPECT_EQ(get_env_bytes(kName), std::nullopt);
  EXPECT_TRUE(unset_env(kName).ok()) << "removing an unset variable succeeds";
}

// Names the system would misread are refused before they reach it.
TEST_F(EnvTest, MalformedNamesAndValuesAreRefused) {
  using namespace std::string_view_literals;
  for (const std::string_view name : {""sv, "A=B"sv, "A\0B"sv}) {
    const Status set = set_env(name, "x");
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().kind(), ErrorKind::InvalidInput);
    EXPECT_FALSE(unset_env(name).ok());
    EXPECT_EQ(get_env(name), std::nullopt);
  }
  const Status nul_value = set_env(kName, "a\0b"sv);
  ASSERT_FALSE(nul_value.ok());
  EXPECT_EQ(nul_value.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(get_env(kName), std::nullopt) << "nothing was set";
}

// A path may be any bytes on POSIX: it reads back raw, while settings (text)
// read it as unset.
TEST_F(EnvTest, ValueThatIsNotUtf8ReadsOnlyAsBytes) {
  if (kIsWindows) GTEST_SKIP() << "Windows values are UTF-16 text";
  ASSERT_TRUE(set_env(kName, "bin-\xFF\xFE").ok());
  EXPECT_EQ(get_env(kName), std::nullopt);
  EXPECT_EQ(get_env_bytes(kName), std::optional<std::string>("bin-\xFF\xFE"));
}

// Read as text, a value that is not text is told from an unset one, and is
// shown with U+FFFD where it is not text; read plainly it counts as unset.
TEST_F(EnvTest, TextTellsUnsetFromNotText) {
  EXPECT_EQ(get_env_text(kName), EnvText{});
  ASSERT_TRUE(set_env(kName, "").ok());
  EXPECT_EQ(get_env_text(kName), (EnvText{EnvText::Kind::kText, ""}));
  ASSERT_TRUE(set_env(kName, "caf\xC3\xA9").ok());
  EXPECT_EQ(get_env_text(kName), (EnvText{EnvText::Kind::kText, "caf\xC3\xA9"}));
  ASSERT_TRUE(set_env_not_text(kName));
  EXPECT_EQ(get_env_text(kName), (EnvText{EnvText::Kind::kNotText, "1\xEF\xBF\xBD"}));
  EXPECT_EQ(get_env(kName), std::nullopt);
}

// The child's environment is the list given, whatever ours holds: a value
// of ours left out does not reach it, and every value given arrives intact.
TEST(ChildEnvironment, IsExactlyTheListGiven) {
  ASSERT_TRUE(set_env(kName, "ours only").ok());
  EnvList env = env_snapshot();
  env_list_remove(env, kName);
  env_list_set(env, "PLATFORM_ENV_TEST_TEXT", "caf\xC3\xA9 \xF0\x9F\x98\x80");
  env_list_set(env, "PLATFORM_ENV_TEST_EMPTY", "");
  env_list_set(env, "PLATFORM_ENV_TEST_EQUALS", "a=b");
  const auto result = run_piped({ECHO_ARGS_PATH}, env, "");
  EXPECT_TRUE(unset_env(kName).ok());
  ASSERT_TRUE(result.ok()) << result.error().plain();
  ASSERT_TRUE(result->status.success());

  std::map<std::string, std::string> seen;
  const std::string_view dump = result->err.view();
  for (std::size_t at = 0; at < dump.size();) {
    const std::size_t end = dump.find('\0', at);
    const std::string_view entry = dump.substr(at, end - at);
    const std::size_t eq = entry.find('=', 1);  // Windows keeps "=C:=C:\..." entries
    seen[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    at = end + 1;
  }
  EXPECT_EQ(seen.count(std::string(kName)), 0u);
  for (const auto& [name, value] : env) {
    const auto it = seen.find(name);
    ASSERT_NE(it, seen.end()) << name;
    EXPECT_EQ(it->second, value) << name;
  }
}

// Lists keep their order: a change replaces the first entry of the name in
// place and drops later copies, so a stale copy never reaches a child.
TEST(EnvList, SetReplacesInPlaceAndRemoveTakesEveryCopy) {
  EnvList env = {{"A", "1"}, {"B", "2"}, {"A", "3"}, {"C", "4"}};
  env_list_set(env, "A", "9");
  EXPECT_EQ(env, (EnvList{{"A", "9"}, {"B", "2"}, {"C", "4"}}));
  env_list_set(env, "D", "5");
  EXPECT_EQ(env, (EnvList{{"A", "9"}, {"B", "2"}, {"C", "4"}, {"D", "5"}}));
  env.emplace_back("B", "again");
  env_list_remove(env, "B");
  EXPECT_EQ(env, (EnvList{{"A", "9"}, {"C", "4"}, {"D", "5"}}));
  // Windows names are case-insensitive: "Path" and "PATH" are one variable.
  EXPECT_EQ(env_name_equal("Path", "PATH"), kIsWindows);
  EXPECT_TRUE(env_name_equal("PATH", "PATH"));
}

}  // namespace
}  // namespace platform
