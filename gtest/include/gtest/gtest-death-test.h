// Death tests: EXPECT_DEATH, ASSERT_DEATH, EXPECT_EXIT and ASSERT_EXIT run
// their statement in a process of its own (a fork of the test's process,
// or, on Windows and with --gtest_death_test_style=threadsafe, the test
// executable started anew to run the test up to that statement) and check
// how it ended and what it wrote to standard error against a regular
// expression.
#pragma once

#include <functional>
#include <string>

namespace testing {

// Exit predicates for EXPECT_EXIT.
class ExitedWithCode {
 public:
  explicit ExitedWithCode(int exit_code) : exit_code_(exit_code) {}
  bool operator()(int exit_status) const;

 private:
  int exit_code_;
};
class KilledBySignal {
 public:
  explicit KilledBySignal(int signum) : signum_(signum) {}
  bool operator()(int exit_status) const;

 private:
  int signum_;
};

namespace internal {
// Runs `statement` in a child process and checks its end by `ended_well`
// and its standard error by `pattern` (an extended regular expression,
// searched for). Answers the failure text, empty when the check held.
std::string RunDeathTest(const char* statement_text, const std::function<void()>& statement,
                         const std::function<bool(int)>& ended_well, const std::string& pattern,
                         bool expect_death);
inline bool DiedAbnormally(int) { return true; }
}  // namespace internal

}  // namespace testing

#define GTEST_HAS_DEATH_TEST 1

#define PRIMER_GTEST_DEATH_(statement, predicate, pattern, expect_death, on_failure)          \
  PRIMER_GTEST_CHECK_(                                                                        \
      [&] {                                                                                   \
        const std::string primer_death_ = ::testing::internal::RunDeathTest(                  \
            #statement, [&] { statement; }, predicate, ::std::string(pattern), expect_death); \
        return primer_death_.empty() ? ::testing::AssertionSuccess()                          \
                                     : (::testing::AssertionFailure() << primer_death_);      \
      }(),                                                                                    \
      on_failure)

#define EXPECT_EXIT(statement, predicate, pattern) \
  PRIMER_GTEST_DEATH_(statement, predicate, pattern, false, PRIMER_GTEST_NONFATAL_)
#define ASSERT_EXIT(statement, predicate, pattern) \
  PRIMER_GTEST_DEATH_(statement, predicate, pattern, false, PRIMER_GTEST_FATAL_)
#define EXPECT_DEATH(statement, pattern)                                             \
  PRIMER_GTEST_DEATH_(statement, ::testing::internal::DiedAbnormally, pattern, true, \
                      PRIMER_GTEST_NONFATAL_)
#define ASSERT_DEATH(statement, pattern)                                             \
  PRIMER_GTEST_DEATH_(statement, ::testing::internal::DiedAbnormally, pattern, true, \
                      PRIMER_GTEST_FATAL_)
#define EXPECT_DEATH_IF_SUPPORTED(statement, pattern) EXPECT_DEATH(statement, pattern)
#define ASSERT_DEATH_IF_SUPPORTED(statement, pattern) ASSERT_DEATH(statement, pattern)
#ifdef NDEBUG
#define EXPECT_DEBUG_DEATH(statement, pattern) \
  do {                                         \
    statement;                                 \
  } while (::testing::internal::AlwaysFalse())
#define ASSERT_DEBUG_DEATH(statement, pattern) EXPECT_DEBUG_DEATH(statement, pattern)
#else
#define EXPECT_DEBUG_DEATH(statement, pattern) EXPECT_DEATH(statement, pattern)
#define ASSERT_DEBUG_DEATH(statement, pattern) ASSERT_DEATH(statement, pattern)
#endif
namespace testing {
namespace internal {
inline bool AlwaysFalse() { return false; }
}  // namespace internal
}  // namespace testing
