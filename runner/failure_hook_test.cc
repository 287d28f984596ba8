/*
 * Checks the text of failure notices by running a body that captures its output and comparing what
 * was caught. captured_on_thread() provides a named or unnamed thread for that and swallows the
 * FailureSignal of a failed check. Exception texts are compared directly inside catch handlers,
 * and std::terminate, which ends the process, is exercised in a death test.
 */
#include "runner/failure_hook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/thread.h"
#include "runner/capture.h"
#include "runner/failure.h"
#include "runner/testing/capture_scope.h"

namespace runner {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs `body` on a fresh named (or unnamed) thread that captures into a buffer,
// and answers what was captured.
std::string captured_on_thread(std::optional<std::string> name, const std::function<void()>& body) {
  install_stream_capture();
  std::string captured;
  std::thread thread([&] {
    if (name) platform::set_current_thread_name(*name);
    testing::CaptureScope capture;
    try {
      body();
    } catch (const FailureSignal&) {
    }
    // Copied while `capture` still exists and after a FailureSignal was swallowed, so the notice
    // of a failed body is included.
    captured = capture.buffer->take_copy();
  });
  thread.join();
  return captured;
}

TEST(FailureNoticeTest, GoesIntoTheCaptureAndNamesTheThread) {
  const std::string named = captured_on_thread("my_test", [] {
    fail_at(Location{"x.cc", 3, 9}, "line one\nline two");
  });
  EXPECT_THAT(named, StartsWith("\nthread 'my_test' ("));
  EXPECT_THAT(named, HasSubstr(") panicked at x.cc:3:9:\nline one\nline two\n"));
  const std::string unnamed = captured_on_thread(std::nullopt, [] { RUNNER_FAIL("x"); });
  EXPECT_THAT(unnamed, StartsWith("\nthread '<unnamed>' ("));
}

TEST(FailureNoticeTest, TheProcesssMainThreadIsCalledMain) {
  // GoogleTest runs each test on the process's main thread.
  testing::CaptureScope capture;
  EXPECT_THROW(RUNNER_FAIL("on main"), FailureSignal);
  EXPECT_THAT(capture.buffer->take_copy(), StartsWith("\nthread 'main' ("));
}

TEST(FailureNoticeTest, LongNoticeIsWrittenWhole) {
  // 5000 characters are far below the 65536 of kWholeNotice, so the notice is normally composed as
  // one string.
  const std::string long_text(5000, 'z');
  const std::string out = captured_on_thread("t", [&] { RUNNER_FAIL(long_text); });
  EXPECT_THAT(out, HasSubstr(long_text + "\n"));
}

TEST(FailureNoticeTest, EscapedExceptionsAreNamedByTypeAndText) {
  try {
    throw std::out_of_range("index 7");
  } catch (...) {
    // Needs the handler around it: the function rethrows the current exception to reach what().
    EXPECT_EQ(escaped_exception_message(),
              "test ended by an exception of type `std::out_of_range`: index 7");
  }
  try {
    throw 3.5;
  } catch (...) {
    EXPECT_EQ(escaped_exception_message(), "test ended by an exception of type `double`");
  }
}

TEST(TestThreadTest, InheritsTheCaptureAndReportsFailures) {
  const std::string out = captured_on_thread("parent", [] {
    TestThread prints([] { std::cout << "child says hi\n"; });
    EXPECT_FALSE(prints.join());
    TestThread throws([] { throw std::logic_error("bad state"); });
    EXPECT_TRUE(throws.join());
  });
  // The blank line is the notice's own leading line break, following the one the child printed.
  EXPECT_THAT(out, StartsWith("child says hi\n\nthread '<unnamed>' ("));
  EXPECT_THAT(out, HasSubstr("`std::logic_error`: bad state\n"));
}

// A test thread that dies by std::terminate: its captured output goes to
// standard output first, then the notice to standard error, then abort.
void die_on_test_thread() {
  install_stream_capture();
  install_failure_hook();
  std::thread thread([&] {
    platform::set_current_thread_name("dying_test");
    // on_terminate() has no failed check to point at, so the notice shows this location.
    testing::CaptureScope capture(Location{"dying.cc", 4, 2});
    std::cout << "printed before dying\n";
    try {
      throw std::runtime_error("kaboom");
    } catch (...) {
      // Called inside the handler, so the exception is still current and terminate_message() can
      // name it.
      std::terminate();
    }
  });
  thread.join();
}

TEST(FailureHookDeathTest, TerminateWritesTheNoticeAfterTheCapturedOutput) {
  // The threadsafe style runs the death test in a freshly started process, which suits a statement
  // that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(die_on_test_thread(),
               "thread 'dying_test' .* panicked at dying.cc:4:2:\n"
               "terminate called after an exception of type `std::runtime_error`: kaboom\n");
}

}  // namespace
}  // namespace runner
