#include "platform/crash.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/test_scratch_dir.h"
#include "platform/thread.h"

namespace platform {
namespace {

struct CauseCase {
  std::uint32_t code;
  const char* text;
};

// The sanitizers take the fault signals for themselves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define CRASH_TEST_FAULTS 1

// Recurses until the stack runs out; the volatile frame and the work after
// the call keep the compiler from making it a loop, the flag from calling it
// endless.
volatile bool g_never = false;

int overflow_stack(int depth) {
  if (g_never) return 0;
  volatile char frame[512];
  frame[depth % sizeof(frame)] = static_cast<char>(depth);
  return overflow_stack(depth + 1) + frame[0];
}

void store_through_null() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 42;
}

#endif

}  // namespace
}  // namespace platform

#ifdef _WIN32
#include "platform/crash_test_win32.inc"
#else
#include "platform/crash_test_posix.inc"
#endif

namespace platform {
namespace {

#ifdef CRASH_TEST_FAULTS

void fault_again(const CrashCause& /*cause*/) noexcept {
  crash_write(crash_stderr(), "crash handler: faulting again\n");
  store_through_null();
}

// A handler that faults itself (on Windows: runs out of the stack its thread
// kept for it) cannot go on, but the process must still end, and by the
// fault, instead of waiting for the handler.
TEST(CrashDeathTest, AFaultInTheHandlerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (install_crash_handler(fault_again)) store_through_null();
      },
      kDiesOfAnAccessFault, "crash handler: faulting again");
}

#endif

TEST(Crash, CausesAreNamedAsReportsShowThem) {
  for (const CauseCase& c : kCauseCases) {
    // Turned into a std::string so that the characters are compared, not the addresses of two char
    // arrays.
    EXPECT_EQ(std::string(describe_crash(c.code).text), c.text) << c.code;
    EXPECT_EQ(describe_crash(c.code).code, c.code);
  }
  EXPECT_EQ(std::string(describe_crash(kAbortCode).text), "SIGABRT (abort)");
}

// The file is only ever seen whole under its name: written beside it, then
// renamed over what was there, by either way of finishing it.
TEST(ReportFile, AppearsUnderItsNameOnlyWhenFinished) {
  for (const bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "crash_commit" : "commit");
    TestScratchDir dir;
    const std::string path = dir.at("report.xml");
    // With an older report in place, the test shows that finishing replaces a file and does not
    // merely create one.
    ASSERT_TRUE(write_file(path, "an older report").ok());
    auto file = ReportFile::create(path);
    ASSERT_TRUE(file.ok());
    if (crash) {
      (*file)->crash_write_all("<whole/>");
      (*file)->crash_commit();
    } else {
      ASSERT_TRUE((*file)->write_all("<whole/>").ok());
      // The new bytes are written by now, yet the path must still show the old contents until the
      // commit.
      EXPECT_EQ(*read_file(path), "an older report");
      ASSERT_TRUE((*file)->commit().ok());
      EXPECT_FALSE((*file)->write_all("more").ok()) << "written after commit";
    }
    EXPECT_EQ(*read_file(path), "<whole/>");
    EXPECT_FALSE(path_exists(path + ".tmp"));
  }
}

TEST(ReportFile, AnUnfinishedFileLeavesNothingBehind) {
  TestScratchDir dir;
  const std::string path = dir.at("report.xml");
  {
    // The inner scope destroys the file uncommitted, so its destructor has run before the checks
    // below.
    auto file = ReportFile::create(path);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE((*file)->write_all("<half").ok());
    EXPECT_TRUE(path_exists(path + ".tmp"));
  }
  EXPECT_FALSE(path_exists(path));
  EXPECT_FALSE(path_exists(path + ".tmp"));
}

}  // namespace
}  // namespace platform
