/*
 * Captures a stack through three nested probe functions and checks how the frames are named,
 * ordered, trimmed and numbered. The trim rules travel down the probes to the innermost one, which
 * takes the backtrace, and the lines come back up unchanged. Tests that expect function names skip
 * where the platform has none. Demangling is checked separately, without the probes.
 */
#include "platform/backtrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace backtrace_probe {

// Without noinline a probe could merge into its caller and lose its own stack frame, which the
// frame counts rely on.
[[gnu::noinline]] std::vector<std::string> innermost(bool full,
                                                     const platform::BacktraceTrim& trim) {
  auto frames = platform::stack_frames(full, trim);
  asm volatile("");  // keeps the call from becoming a tail call
  return frames;
}
[[gnu::noinline]] std::vector<std::string> middle(bool full, const platform::BacktraceTrim& trim) {
  auto frames = innermost(full, trim);
  asm volatile("");
  return frames;
}
[[gnu::noinline]] std::vector<std::string> outermost(bool full,
                                                     const platform::BacktraceTrim& trim) {
  auto frames = middle(full, trim);
  asm volatile("");
  return frames;
}

}  // namespace backtrace_probe

namespace platform {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(BacktraceTest, FramesNameFunctionsAndSourceLines) {
  if (!kStackFramesHaveNames) GTEST_SKIP() << "frames are module and offset here";
  const auto frames = backtrace_probe::outermost(true, {});
  ASSERT_GE(frames.size(), 3u);
  EXPECT_THAT(frames[0], AllOf(StartsWith("  0: backtrace_probe::innermost"),
                               HasSubstr(" at platform/backtrace_test.cc:")));
  EXPECT_THAT(frames[1], StartsWith("  1: backtrace_probe::middle"));
  EXPECT_THAT(frames, Contains(HasSubstr("main")));
}

TEST(BacktraceTest, ShortFormDropsMachineryAboveAndEntryBelow) {
  if (!kStackFramesHaveNames) GTEST_SKIP() << "frames are module and offset here";
  // The entry rule cuts outermost and everything that called it, then the machinery rule cuts
  // innermost. Only middle is left, and numbering restarts at 0 from the first frame kept.
  const BacktraceTrim trim{{"backtrace_probe::innermost"}, {"backtrace_probe::outermost"}};
  const auto frames = backtrace_probe::outermost(false, trim);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_THAT(frames[0], StartsWith("  0: backtrace_probe::middle"));
}

TEST(BacktraceTest, FramesAreListedEverywhere) {
  const auto frames = backtrace_probe::outermost(true, {});
  EXPECT_GE(frames.size(), 3u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_THAT(frames[i], StartsWith("  " + std::to_string(i) + ": "));
  }
}

TEST(BacktraceTest, DemanglesNamesAndExceptionTypes) {
  EXPECT_EQ(demangle("_ZN3foo3barEv"), "foo::bar()");
  EXPECT_EQ(demangle("not mangled"), "not mangled");
  try {
    throw std::invalid_argument("x");
  } catch (...) {
    // The type can be read only while the exception is being handled, so the check sits inside the
    // catch block.
    EXPECT_EQ(current_exception_type_name(), "std::invalid_argument");
  }
}

}  // namespace
}  // namespace platform
