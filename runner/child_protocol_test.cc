/*
 * Checks the child's record from both sides: results go through encoding and decoding and must
 * come back field by field, and damaged records must decode as none. The damage is every proper
 * prefix of one valid record, then hand-written records with one fault each.
 */
#include "runner/child_protocol.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

using std::chrono::nanoseconds;

TEST(ChildProtocol, EveryOutcomeComesBackAsSent) {
  // A time of 0 and no time at all are separate cases, because "0" and "-" must stay distinct. The
  // explicit length 12 keeps the bytes after the embedded nul, which a plain literal would drop.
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
  // Pins the exact text, so a change of format made alike in both directions still shows.
  ASSERT_EQ(whole, "result failed-with-message 7 hint 12\ntwelve bytes");
  // A child that died while writing leaves a prefix: none of them is a record.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(decode_child_result(whole.substr(0, size))) << size;
  }
  // The last row has two spaces after "ok": the time word comes out empty, the next "-" passes as
  // the hint, and "- 0" is left as the length, which is no number.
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

}  // namespace
}  // namespace runner
