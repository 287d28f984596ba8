/*
 * Runs the guard over several starting states of the environment. Each case gives the variables a
 * known state, creates the guard in an inner block, checks the values there, disturbs two of them,
 * and checks after the block that the starting state is back.
 */
#include "tests/primer_first_run/env_guard.h"

#include <gtest/gtest.h>

#include "platform/env.h"
#include "tests/primer_first_run/test_support.h"

namespace primer {
namespace {

using Maybe = std::optional<std::string>;
constexpr const char* kNames[] = {"ZIR_HOME", "CLAUDE_PLUGIN_ROOT", "ZIR_OVERRIDE_PKG_VERSION"};

struct GuardCase {
  Maybe before;    // each of the three variables before the guard
  Maybe override;  // the override version given to the guard
};

class EnvGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(EnvGuardTest, SetsDuringAndRestoresAfter) {
  const GuardCase& c = GetParam();
  testing::ScopedEnv outer;
  // An absent `before` is passed on as it is, so that case starts with the variables unset.
  for (const char* name : kNames) outer.set(name, c.before);
  {
    EnvGuard guard("/h/home", "/h/root", c.override);
    EXPECT_EQ(platform::get_env("ZIR_HOME"), Maybe("/h/home"));
    EXPECT_EQ(platform::get_env("CLAUDE_PLUGIN_ROOT"), Maybe("/h/root"));
    // With no override this expects an absent value, which checks that the guard removed the
    // variable.
    EXPECT_EQ(platform::get_env("ZIR_OVERRIDE_PKG_VERSION"), c.override);
    // Restoring does not look at what the variables hold by then.
    ASSERT_TRUE(platform::set_env("ZIR_HOME", "changed meanwhile").ok());
    // One variable is overwritten and one removed, so with "old" as the start the guard must both
    // replace a value and recreate a missing one.
    ASSERT_TRUE(platform::unset_env("CLAUDE_PLUGIN_ROOT").ok());
  }
  for (const char* name : kNames) EXPECT_EQ(platform::get_env(name), c.before) << name;
}

// The empty string case tells a variable set to nothing from one that is unset.
INSTANTIATE_TEST_SUITE_P(States, EnvGuardTest,
                         ::testing::Values(GuardCase{std::nullopt, Maybe("9.9.9")},
                                           GuardCase{Maybe("old"), Maybe("9.9.9")},
                                           GuardCase{Maybe(""), Maybe("9.9.9")},
                                           GuardCase{Maybe("old"), std::nullopt},
                                           GuardCase{std::nullopt, std::nullopt}));

}  // namespace
}  // namespace primer
