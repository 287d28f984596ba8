/*
 * Checks the wire format from three sides: values sent through an encoder and its decoder come
 * back equal, one exact text per direction pins the layout, and damaged input decodes as none. The
 * exact texts matter because a round trip alone would still pass if both sides changed together.
 */
#include "runner/child_protocol.h"

#include <gtest/gtest.h>

#include <tuple>

namespace runner {
namespace {

using std::chrono::nanoseconds;

TEST(ChildProtocol, EveryOutcomeComesBackAsSent) {
  // The cases pair kinds with and without a time, and a zero time with an absent one, which must
  // not merge. The zero-byte message is built with an explicit length of 12, since a std::string
  // made from the bare literal would end at the zero.
  const ChildResult cases[] = {
      {Outcome{Outcome::kOk, ""}, std::nullopt},
      {Outcome{Outcome::kOk, ""}, nanoseconds(0)},
      {Outcome{Outcome::kFailed, ""}, nanoseconds(1'234'567), true},
      // A message may hold anything the record's own framing uses.
      {Outcome{Outcome::kFailedMsg,
               "panic did not contain expected string\n      panic message: "
               "\"a b\"\nresult ok - 0\n"},
       std::nullopt},
      {Outcome{Outcome::kFailedMsg, std::string("nul \0 inside", 12)}, nanoseconds(5)},
      {Outcome{Outcome::kIgnored, ""}, std::nullopt},
      {Outcome{Outcome::kBench, "       1,234 ns/iter (+/- 56)"}, std::nullopt},
      {Outcome{Outcome::kTimeFailed, ""}, nanoseconds(1'000'000'000)},
  };
  for (const ChildResult& sent : cases) {
    const std::string record = encode_child_result(sent);
    const std::optional<ChildResult> got = decode_child_result(record);
    ASSERT_TRUE(got.has_value()) << record;
    EXPECT_EQ(got->outcome.kind, sent.outcome.kind) << record;
    EXPECT_EQ(got->outcome.message, sent.outcome.message) << record;
    EXPECT_EQ(got->exec_time, sent.exec_time) << record;
    EXPECT_EQ(got->hint_written, sent.hint_written) << record;
  }
}

TEST(ChildProtocol, RecordsCutShortOrMalformedAreNone) {
  const std::string whole =
      encode_child_result({Outcome{Outcome::kFailedMsg, "twelve bytes"}, nanoseconds(7), true});
  ASSERT_EQ(whole, "result failed-with-message 7 hint 12\ntwelve bytes");
  // A child that died while writing leaves a prefix: none of them is a record.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    // A prefix without the line break has no complete header, and one with it has fewer than the
    // 12 message bytes announced.
    EXPECT_FALSE(decode_child_result(whole.substr(0, size))) << size;
  }
  // Each entry breaks the format in one spot. In the last, the doubled space makes the time word
  // empty and shifts the rest, so "- 0" is left where the length belongs.
  const std::string_view malformed[] = {
      "result failed-with-message 7 hint 12\ntwelve bytes+",  // bytes beyond the length
      "result crashed - - 0\n",                               // no such outcome
      "outcome ok - - 0\n",
      "result ok x - 0\n",
      "result ok -1 - 0\n",
      "result ok - hinted 0\n",
      "result ok - - 0",  // no line end
      "result ok - - -0\n",
      "result ok - - 0 \n",
      "result ok  - - 0\n",
  };
  for (std::string_view record : malformed) EXPECT_FALSE(decode_child_result(record)) << record;
}

// A request names its test by index with the name's bytes, whatever they
// are, and its flags by word.
TEST(ChildProtocol, RequestsComeBackAsSent) {
  ChildRequest all;
  all.index = 12;
  // The length of 13 takes in the zero byte, the line break and the final byte 0xff, which is not
  // valid UTF-8.
  all.name = std::string("nul \0 line\n \xff", 13);
  all.capture = all.report_time = all.ensure_time = all.measure = all.hinted = true;
  ChildRequest none;
  none.name = "a";
  for (const ChildRequest& sent : {all, none}) {
    const std::optional<ChildRequest> got = decode_child_request(encode_child_request(sent));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->index, sent.index);
    EXPECT_EQ(got->name, sent.name);
    EXPECT_EQ(
        std::tuple(got->capture, got->report_time, got->ensure_time, got->measure, got->hinted),
        std::tuple(sent.capture, sent.report_time, sent.ensure_time, sent.measure, sent.hinted));
  }
  EXPECT_EQ(encode_child_request(none), "run 0 - 1\na");
  // The last entry lacks its flags word: after "run" and "0" the head is "1", with no space to end
  // a third word.
  const std::string_view malformed[] = {
      "run 0 - 1\nab",       "run 0 - 2\na",  "run x - 1\na", "run 0 capture,bogus 1\na",
      "run 0 capture, 1\na", "walk 0 - 1\na", "run 0 - 1",    "run 0 1\na",
  };
  for (std::string_view bytes : malformed) EXPECT_FALSE(decode_child_request(bytes)) << bytes;
}

}  // namespace
}  // namespace runner
