#include "runner/message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "runner/capture.h"
#include "runner/test_context.h"
#include "runner/testing/capture_scope.h"

namespace runner {
namespace {

using ::testing::HasSubstr;

// What a failed check left: the captured notice (hint line dropped, which
// only the process's first notice has) and the signal's payload.
struct Failure {
  std::string notice;
  std::string payload;
};

// `payload_wanted` as the test's context says it.
template <typename Check>
Failure fail_captured(Check check, bool payload_wanted = true) {
  testing::CaptureScope capture;
  current_test_context()->payload_wanted = payload_wanted;
  Failure failure;
  try {
    check();
  } catch (const FailureSignal& signal) {
    failure.payload = signal.payload;
  }
  failure.notice =
      std::regex_replace(capture.buffer->take(), std::regex("note: run with `.*\n"), "");
  return failure;
}

// A message in pieces gives the very notice and payload that the same text
// as one string gives, whether the notice is composed whole (short) or
// written piece by piece (long).
TEST(MessageTest, NoticeAndPayloadAreThoseOfTheWholeText) {
  const struct {
    const char* name;
    std::size_t shown_size;
  } cases[] = {{"short", 10}, {"long", 200 << 10}, {"empty shown text", 0}};
  for (const auto& c : cases) {
    const std::string output(c.shown_size, 'o');
    const std::string other = "line\nbreak";
    const std::string whole = "exit non-zero: 3 stderr=" + other + " stdout=" + output + " end";
    const Failure expected = fail_captured([&] { fail_at(Location{"x.cc", 4, 2}, whole); });
    const Failure got = fail_captured([&] {
      fail_at(Location{"x.cc", 4, 2}, "exit non-zero: " + std::to_string(3) +
                                          " stderr=" + shown(other) + std::string_view(" stdout=") +
                                          shown(output) + " end");
    });
    EXPECT_EQ(got.notice, expected.notice) << c.name;
    EXPECT_THAT(got.notice, HasSubstr(":\n" + whole + "\n")) << c.name;
    EXPECT_EQ(got.payload, whole) << c.name;
  }
}

// A test whose judging never reads the payload leaves it empty, so that a
// message showing a large output is not held once more in the signal.
TEST(MessageTest, PayloadOnlyWhenWanted) {
  const std::string output(1000, 'o');
  const Failure unwanted = fail_captured([&] { RUNNER_FAIL("got: " + shown(output)); }, false);
  const Failure unwanted_string = fail_captured([&] { RUNNER_FAIL("got: " + output); }, false);
  EXPECT_EQ(unwanted.payload, "");
  EXPECT_EQ(unwanted_string.payload, "");
  EXPECT_THAT(unwanted.notice, HasSubstr("got: " + output + "\n"));
  EXPECT_EQ(fail_captured([&] { RUNNER_FAIL("got: " + shown(output)); }).payload, "got: " + output);
}

// Bytes handed to a long notice are moved into the capture, not copied: the
// notice and the payload read exactly as with the whole text, and the bytes
// are left empty. Bytes that another piece of the same message also shows
// stay whole, so that the later piece still shows them.
TEST(MessageTest, HandedBytesAreTakenByALongNoticeOnlyWhenShownOnce) {
  const std::string output(200 << 10, 'o');
  const struct {
    const char* name;
    bool shown_again;
  } cases[] = {{"shown once", false}, {"shown again", true}};
  for (const auto& c : cases) {
    platform::Bytes bytes(output);
    const std::string again = c.shown_again ? " and " + output.substr(10, 5) : "";
    const std::string whole = "got: " + output + again + " end";
    const Failure expected = fail_captured([&] { fail_at(Location{"x.cc", 4, 2}, whole); });
    const Failure got = fail_captured([&] {
      Message message = Message("got: ") + handed(bytes);
      if (c.shown_again) message = std::move(message) + " and " + shown(bytes.view().substr(10, 5));
      fail_at(Location{"x.cc", 4, 2}, std::move(message) + " end");
    });
    EXPECT_EQ(got.notice, expected.notice) << c.name;
    EXPECT_EQ(got.payload, whole) << c.name;
    EXPECT_EQ(bytes.size(), c.shown_again ? output.size() : 0u) << c.name;
  }
}

// A long notice goes into the capture in pieces, but under one hold of the
// buffer: what a helper thread of the test prints meanwhile never lands
// inside it.
TEST(MessageTest, LongNoticeIsNotInterleavedWithAHelperThread) {
  const std::string output(4 << 20, 'o');
  testing::CaptureScope capture;
  const std::shared_ptr<CaptureBuffer>& buffer = capture.buffer;
  std::atomic<bool> done{false};
  std::thread noise([&] {
    TestContext helper;
    helper.capture = buffer;
    const TestContextScope scope(helper);
    while (!done.load()) write_to_capture("noise\n");
  });
  for (int i = 0; i < 20; ++i) {
    try {
      RUNNER_FAIL("head " + shown(output) + " tail");
    } catch (const FailureSignal&) {
    }
  }
  done.store(true);
  noise.join();
  const std::string captured = buffer->take();
  std::size_t notices = 0;
  for (auto at = captured.find(" panicked at "); at != std::string::npos;
       at = captured.find(" panicked at ", at + 1)) {
    const auto head = captured.find(":\nhead ", at);
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(captured.compare(head + 7, output.size() + 6, output + " tail\n"), 0);
    ++notices;
  }
  EXPECT_EQ(notices, 20u);
}

}  // namespace
}  // namespace runner
