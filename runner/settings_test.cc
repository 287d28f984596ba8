/*
 * Exercises the environment readers and the full settings read against made-up environments from
 * fake_env. Most tests walk a table: a row gives the variables and either the expected value or
 * the exact failure message, and a loop feeds each row to the reader under test. The early tests
 * call single readers; the ReadSettings ones go through read_settings and look at the fields of
 * the Settings it returns. Because failure messages are compared as whole strings, a change of
 * wording in a reader has to be made here as well. The tests share no state.
 */
#include "runner/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/path.h"
#include "runner/testing/fake_env.h"

namespace runner {
namespace {

using testing::fake_env;

// One text for parse_u64 and what it should give. `reason` is compared only where `value` is none,
// so the "" in the accepted rows is filler and says nothing about the reason left beside a good
// number.
struct NumberCase {
  std::string_view text;
  std::optional<std::uint64_t> value;
  std::string_view reason;
};

// The two long accepted and refused neighbours mark the edge: 18446744073709551615 is the largest
// unsigned 64-bit number, and one more is too large. Leading zeros do not change the base, so
// "007" is 7, while "0x10" stops at the "x". "-0" is refused for its sign although its value would
// fit.
TEST(ParseU64, AcceptsDecimalAndGivesFixedReasons) {
  const NumberCase cases[] = {
      {"0", 0, ""},
      {"42", 42, ""},
      {"+7", 7, ""},
      {"007", 7, ""},
      {"18446744073709551615", 18446744073709551615ULL, ""},
      {"", std::nullopt, kReasonEmpty},
      {"+", std::nullopt, kReasonInvalidDigit},
      {"-1", std::nullopt, kReasonInvalidDigit},
      {"-0", std::nullopt, kReasonInvalidDigit},
      {"++1", std::nullopt, kReasonInvalidDigit},
      {" 1", std::nullopt, kReasonInvalidDigit},
      {"1 ", std::nullopt, kReasonInvalidDigit},
      {"0x10", std::nullopt, kReasonInvalidDigit},
      {"1.5", std::nullopt, kReasonInvalidDigit},
      {"18446744073709551616", std::nullopt, kReasonTooLarge},
      {"99999999999999999999999", std::nullopt, kReasonTooLarge},
      // Read left to right: the overflow is met before the bad character.
      {"18446744073709551616x", std::nullopt, kReasonTooLarge},
      {"x18446744073709551616", std::nullopt, kReasonInvalidDigit},
  };
  for (const NumberCase& c : cases) {
    const ParsedNumber parsed = parse_u64(c.text);
    // The text is quoted in the message so that the empty row and those with a leading or trailing
    // space can be told apart when they fail.
    EXPECT_EQ(parsed.value, c.value) << "'" << c.text << "'";
    if (!c.value) {
      EXPECT_EQ(parsed.reason, c.reason) << "'" << c.text << "'";
    }
  }
}

TEST(WorkerCount, OptionThenSettingThenProcessors) {
  RunOptions with_option;
  with_option.test_threads = 3;
  // The option wins even over a bad setting, which is then never read.
  const auto threads = [](std::map<std::string, std::string> vars) {
    // Goes through the real reader, so worker_count receives what a run would hand it: a number,
    // none, or a kept fault.
    return read_threads_setting(fake_env(std::move(vars)));
  };
  // "zero" is no number, so the argument carries a fault; the answer 3 shows that worker_count
  // looks at the option first and passes over the fault.
  EXPECT_EQ(*worker_count(with_option, threads({{"TEST_RUNNER_THREADS", "zero"}}), 8), 3u);

  const RunOptions plain;
  EXPECT_EQ(*worker_count(plain, threads({{"TEST_RUNNER_THREADS", "5"}}), 8), 5u);
  EXPECT_EQ(*worker_count(plain, threads({{"TEST_RUNNER_THREADS", "+2"}}), 8), 2u);
  // With neither option nor setting the processor count decides. The next case gives 0 processors,
  // meaning unknown, and expects 1, so that a run has at least one worker.
  EXPECT_EQ(*worker_count(plain, threads({}), 8), 8u);
  EXPECT_EQ(*worker_count(plain, threads({}), 0), 1u);
}

TEST(WorkerCount, BadSettingGivesFailureMessage) {
  const RunOptions plain;
  // These fail for different reasons but share one message: "0" is a number below the minimum of
  // 1, "99999999999999999999" exceeds 64 bits, and the others do not parse.
  for (const char* value : {"0", "", "-1", " 4", "four", "99999999999999999999"}) {
    // The processor count of 8 is a usable fallback on purpose: a bad setting must come out as its
    // failure and not be replaced by 8.
    auto count =
        worker_count(plain, read_threads_setting(fake_env({{"TEST_RUNNER_THREADS", value}})), 8);
    // An ASSERT leaves the test at once, so the error below is asked for only when there is one.
    // The values after a failing one are then not tried.
    ASSERT_FALSE(count) << value;
    EXPECT_EQ(count.error().message(),
              "TEST_RUNNER_THREADS is `" + std::string(value) + "`, should be a positive integer.");
  }
}

// One threshold text with either the pair it gives or the message of its fault. A negative
// `warn_ms` selects the message, and `critical_ms` is then not looked at.
struct ThresholdCase {
  std::string_view value;
  long long warn_ms;  // -1: expect the message below
  long long critical_ms;
  std::string_view message;
};

// The faults follow the order of the checks: first the comma, then each part as a number, then the
// two against each other. "700" has no comma, "5," has one but an empty critical part, and "3,2"
// parses and fails only because 3 is above 2. Equal parts are allowed, as in "0,0" and "+1,+1".
TEST(ParseThreshold, ReadsPairsAndReportsFaults) {
  const ThresholdCase cases[] = {
      {"500,2000", 500, 2000, ""},
      {"+1,+1", 1, 1, ""},
      {"0,0", 0, 0, ""},
      {"700", -1, 0,
       "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 700"},
      {"", -1, 0,
       "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got "},
      {"a,5", -1, 0,
       "Duration value in variable TEST_RUNNER_TIME_UNIT is expected to be a number, but got a"},
      {"5,", -1, 0,
       "Duration value in variable TEST_RUNNER_TIME_UNIT is expected to be a number, but got "},
      // Split at the first comma only: the rest is the critical part.
      {"1,2,3", -1, 0,
       "Duration value in variable TEST_RUNNER_TIME_UNIT is expected to be a number, but got 2,3"},
      {"3,2", -1, 0, "Test execution warn time should be less or equal to the critical time"},
  };
  for (const ThresholdCase& c : cases) {
    // The name passed here must be the one written in the expected messages, since the reader puts
    // it into its text. The warn-above-critical message names no variable.
    auto threshold = parse_threshold("TEST_RUNNER_TIME_UNIT", c.value);
    if (c.warn_ms < 0) {
      ASSERT_FALSE(threshold) << c.value;
      EXPECT_EQ(threshold.error().message(), c.message);
    } else {
      ASSERT_TRUE(threshold) << c.value;
      EXPECT_EQ(threshold->warn.count(), c.warn_ms);
      EXPECT_EQ(threshold->critical.count(), c.critical_ms);
    }
  }
}

// 18446744073709551615 parses as an unsigned number but does not fit a signed 64-bit count.
// Converted plainly it would become -1, which is below the warn time of 1. Held at the largest
// duration instead, it stays above every warn time and works as a limit that is practically not
// reached.
TEST(ParseThreshold, HugeValuesSaturateInsteadOfTurningNegative) {
  auto threshold = parse_threshold("TEST_RUNNER_TIME_UNIT", "1,18446744073709551615");
  ASSERT_TRUE(threshold);
  EXPECT_EQ(threshold->critical, std::chrono::milliseconds::max());
}

// Only the integration pair is set, so 10 and 20 must replace that pair alone. The numbers
// expected for the other kinds are the defaults of TimeOptions; changing a default there means
// changing it here.
TEST(ReadTimeOptions, DefaultsReplacedPerKind) {
  auto time = read_time_options(fake_env({{"TEST_RUNNER_TIME_INTEGRATION", "10,20"}}));
  ASSERT_TRUE(time);
  EXPECT_FALSE(time->error_on_excess) << "the command line's to set";
  EXPECT_EQ(time->integration.warn.count(), 10);
  EXPECT_EQ(time->integration.critical.count(), 20);
  EXPECT_EQ(time->unit.warn.count(), 50);
  EXPECT_EQ(time->unit.critical.count(), 100);
  EXPECT_EQ(time->doctest.critical.count(), 1000);
  // None of the three time variables covers the unknown kind, so its default stands whatever the
  // environment holds.
  EXPECT_EQ(time->unknown.critical.count(), 120000);
}

// All three values are bad, each in its own way, so the message tells which variable was read
// first. A map sorted by name would put DOCTEST first; getting UNIT shows that the order is the
// reader's own.
TEST(ReadTimeOptions, FirstBadSettingInOrderIsReported) {
  auto time = read_time_options(fake_env({{"TEST_RUNNER_TIME_UNIT", "1"},
                                          {"TEST_RUNNER_TIME_INTEGRATION", "x,1"},
                                          {"TEST_RUNNER_TIME_DOCTEST", "9,1"}}));
  ASSERT_FALSE(time);
  EXPECT_EQ(time.error().message(),
            "Duration variable TEST_RUNNER_TIME_UNIT expected to have 2 numbers separated by "
            "comma, but got 1");
  // With UNIT gone the fault of INTEGRATION must come next, ahead of DOCTEST, which again is
  // neither the order of the list nor that of the names.
  time = read_time_options(
      fake_env({{"TEST_RUNNER_TIME_DOCTEST", "9,1"}, {"TEST_RUNNER_TIME_INTEGRATION", "x,1"}}));
  ASSERT_FALSE(time);
  EXPECT_EQ(time.error().message(),
            "Duration value in variable TEST_RUNNER_TIME_INTEGRATION is expected to be a number, "
            "but got x");
}

TEST(ReadShuffleSeedSetting, UnsetNumberOrFailure) {
  auto seed = read_shuffle_seed_setting(fake_env({}));
  ASSERT_TRUE(seed);
  // Two layers are checked apart: the result is good, and the optional inside it is empty. An
  // unset seed is thus no fault, and the caller can tell it from a seed of 0.
  EXPECT_FALSE(seed->has_value());
  seed = read_shuffle_seed_setting(fake_env({{"TEST_RUNNER_SHUFFLE_SEED", "+12"}}));
  ASSERT_TRUE(seed);
  // The first star opens the result, the second the optional in it.
  EXPECT_EQ(**seed, 12u);
  seed = read_shuffle_seed_setting(fake_env({{"TEST_RUNNER_SHUFFLE_SEED", "abc"}}));
  ASSERT_FALSE(seed);
  EXPECT_EQ(seed.error().message(), "TEST_RUNNER_SHUFFLE_SEED is `abc`, should be a number.");
}

// One environment and the shard it describes. Where `error` is not empty, `index` and `total` are
// not compared and stand at 0 as filler.
struct ShardCase {
  std::map<std::string, std::string> env;
  std::uint64_t index;
  std::uint64_t total;
  std::string error;  // empty: accepted
};

// Shards count from 0, so "3" is the last index of "+4" and "2" is already out of range for "2". A
// variable missing its partner is refused even when its own value is good. With a total of "0" the
// message is about the total, though no index could be below it either. An index too large for 64
// bits gets the same "should be a number" as a negative one.
TEST(ReadShardSettings, BothOrNeitherAndIndexBelowTotal) {
  const ShardCase cases[] = {
      {{}, 0, 1, ""},
      {{{"TEST_TOTAL_SHARDS", "1"}, {"TEST_SHARD_INDEX", "0"}}, 0, 1, ""},
      {{{"TEST_TOTAL_SHARDS", "+4"}, {"TEST_SHARD_INDEX", "3"}}, 3, 4, ""},
      {{{"TEST_TOTAL_SHARDS", "3"}},
       0,
       0,
       "TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX: set both or neither."},
      {{{"TEST_SHARD_INDEX", "0"}},
       0,
       0,
       "TEST_SHARD_INDEX is set without TEST_TOTAL_SHARDS: set both or neither."},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       0,
       0,
       "TEST_TOTAL_SHARDS is `0`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", "0"}},
       0,
       0,
       "TEST_TOTAL_SHARDS is ``, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "two"}, {"TEST_SHARD_INDEX", "0"}},
       0,
       0,
       "TEST_TOTAL_SHARDS is `two`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "-1"}},
       0,
       0,
       "TEST_SHARD_INDEX is `-1`, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "2"}},
       0,
       0,
       "TEST_SHARD_INDEX is `2`, should be less than TEST_TOTAL_SHARDS (`2`)."},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "99999999999999999999"}},
       0,
       0,
       "TEST_SHARD_INDEX is `99999999999999999999`, should be a number."},
  };
  for (const ShardCase& c : cases) {
    const auto shard = read_shard_settings(fake_env(c.env));
    // The rows have no names, so the printed environment serves to identify the one that fails.
    const std::string label = ::testing::PrintToString(c.env);
    if (c.error.empty()) {
      // The streamed text is evaluated only if the assertion fails, so error() is not called on a
      // good result.
      ASSERT_TRUE(shard) << label << ": " << shard.error().message();
      EXPECT_EQ(shard->index, c.index) << label;
      EXPECT_EQ(shard->total, c.total) << label;
    } else {
      ASSERT_FALSE(shard) << label;
      EXPECT_EQ(shard.error().message(), c.error) << label;
    }
  }
}

// The status file does not depend on the two shard numbers: it is read without them, leaving the
// single default shard, and its absence is no fault when they are set.
TEST(ReadShardSettings, StatusFileIsReadWithOrWithoutShards) {
  // Already absolute, so the reader must hand it back unchanged. Turning relative paths into
  // absolute ones is tested further down.
  const std::string path = platform::make_absolute("s").value();
  auto shard = read_shard_settings(fake_env({{"TEST_SHARD_STATUS_FILE", path}}));
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->status_file, path);
  EXPECT_EQ(shard->total, 1u);
  shard = read_shard_settings(fake_env({{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "1"}}));
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->status_file, std::nullopt);
}

// One environment and the isolation it gives. `kill_after_ms` is none where no limit is expected,
// and in a refused row neither it nor `mode` is compared.
struct IsolationCase {
  std::map<std::string, std::string> env;
  Isolation mode;
  std::optional<std::int64_t> kill_after_ms;
  std::string error;  // empty: accepted
};

TEST(IsolationSettings, ReadsModeAndKillLimitAndRefusesBadValues) {
  // "{}" marks where the refused value goes. This is a plain marker filled by `with` below, so
  // each expected message repeats the value exactly as it was given.
  constexpr std::string_view kBadMode =
      "TEST_RUNNER_ISOLATION is `{}`, should be `thread` or `process`.";
  constexpr std::string_view kBadLimit =
      "TEST_RUNNER_KILL_AFTER is `{}`, should be a positive number of seconds.";
  const std::string kThreadLimit =
      "TEST_RUNNER_KILL_AFTER is set, but only tests in processes of their own can be killed: "
      "set TEST_RUNNER_ISOLATION=process too.";
  const auto with = [](std::string_view pattern, std::string_view value) {
    std::string text(pattern);
    // Replaces the two characters of the first "{}" with the value; "proc" in kBadMode gives
    // "TEST_RUNNER_ISOLATION is `proc`, should be ...". A pattern without "{}" would make find
    // return npos and replace throw.
    return text.replace(text.find("{}"), 2, value);
  };
  const std::string process = "process";
  // Seconds become whole milliseconds: "0.25" gives 250, ".5" gives 500, and "0.0001", a tenth of
  // a millisecond, gives 1. Rounding that one down would leave a limit of zero. "0.000" is refused
  // although it is well formed, because the value itself must be above zero. At the top, 999999999
  // seconds is taken and 1000000000 is refused. Mode names are matched with their case, so
  // "Process" is a fault.
  const IsolationCase cases[] = {
      {{}, Isolation::kThread, std::nullopt, ""},
      {{{"TEST_RUNNER_ISOLATION", "thread"}}, Isolation::kThread, std::nullopt, ""},
      {{{"TEST_RUNNER_ISOLATION", "process"}}, Isolation::kProcess, std::nullopt, ""},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "5"}},
       Isolation::kProcess,
       5000,
       ""},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "0.25"}},
       Isolation::kProcess,
       250,
       ""},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", ".5"}},
       Isolation::kProcess,
       500,
       ""},
      // A fraction of a millisecond is rounded up, never down to nothing.
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "0.0001"}},
       Isolation::kProcess,
       1,
       ""},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "999999999"}},
       Isolation::kProcess,
       999999999000,
       ""},
      {{{"TEST_RUNNER_ISOLATION", "Process"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadMode, "Process")},
      {{{"TEST_RUNNER_ISOLATION", ""}}, Isolation::kThread, std::nullopt, with(kBadMode, "")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "0"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "0")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "0.000"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "0.000")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", ""}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "."}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, ".")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "-1"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "-1")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "5s"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "5s")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "1.2.3"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "1.2.3")},
      {{{"TEST_RUNNER_ISOLATION", process}, {"TEST_RUNNER_KILL_AFTER", "1000000000"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadLimit, "1000000000")},
      // A kill limit means nothing to a test on a thread: refused, unset or
      // explicit thread mode alike, so that nobody trusts a limit that is not there.
      {{{"TEST_RUNNER_KILL_AFTER", "5"}}, Isolation::kThread, std::nullopt, kThreadLimit},
      {{{"TEST_RUNNER_ISOLATION", "thread"}, {"TEST_RUNNER_KILL_AFTER", "5"}},
       Isolation::kThread,
       std::nullopt,
       kThreadLimit},
      // A bad mode is named first.
      {{{"TEST_RUNNER_ISOLATION", "proc"}, {"TEST_RUNNER_KILL_AFTER", "x"}},
       Isolation::kThread,
       std::nullopt,
       with(kBadMode, "proc")},
  };
  for (const IsolationCase& c : cases) {
    const auto read = read_isolation_settings(fake_env(c.env));
    std::string label;
    for (const auto& [name, value] : c.env) label += name + "=" + value + " ";
    if (!c.error.empty()) {
      ASSERT_FALSE(read.ok()) << label;
      EXPECT_EQ(read.error().message(), c.error) << label;
      // A refused row has no value to open, so the comparisons below must be skipped.
      continue;
    }
    ASSERT_TRUE(read.ok()) << label << read.error().message();
    EXPECT_EQ(read.value().mode, c.mode) << label;
    // Requires both sides to agree on whether there is a limit before the limit is opened.
    // Otherwise a missing one would be dereferenced two lines on.
    ASSERT_EQ(read.value().kill_after.has_value(), c.kill_after_ms.has_value()) << label;
    if (c.kill_after_ms) {
      EXPECT_EQ(read.value().kill_after->count(), *c.kill_after_ms) << label;
      // The text must stay as given, "0.25" and not "250", because the failure message for a
      // killed test shows it. at() would throw for a row that expects a limit without setting the
      // variable.
      EXPECT_EQ(read.value().kill_after_text, c.env.at("TEST_RUNNER_KILL_AFTER")) << label;
    }
  }
}

// The fault a Settings field holds, or "" when it holds a value.
template <typename T>
std::string fault_of(const Checked<T>& setting) {
  // The error is asked for only when there is one. Returning a string for both outcomes lets
  // settings of different value types be compared in one table.
  return setting.ok() ? "" : setting.error().message();
}

// Every setting refuses a value that is not text, naming the variable and
// showing the value with U+FFFD for what is not text; none takes it as
// unset. The other settings of the same environment stay good.
TEST(ReadSettings, EveryValueThatIsNotTextIsAFault) {
  struct Case {
    std::string_view name;
    std::string_view good;                    // a value it takes
    // Without these companions the good value would be refused for another reason: a kill limit
    // needs process isolation, and a shard number needs its partner.
    std::map<std::string, std::string> also;  // what the setting needs beside it
    // Picks the field that should hold the fault. The fields have different types, so each row
    // brings its own function; the lambdas capture nothing and therefore convert to this plain
    // pointer. The three time variables share one field, as do the two isolation variables and the
    // three shard variables.
    std::string (*fault)(const Settings&);
  };
  const Case cases[] = {
      {"TEST_RUNNER_UNSTABLE", "1", {}, [](const Settings& s) { return fault_of(s.unstable); }},
      {"TEST_RUNNER_NOCAPTURE", "1", {}, [](const Settings& s) { return fault_of(s.no_capture); }},
      {"TEST_RUNNER_SHUFFLE", "1", {}, [](const Settings& s) { return fault_of(s.shuffle); }},
      {"TEST_RUNNER_SHUFFLE_SEED",
       "1",
       {},
       [](const Settings& s) { return fault_of(s.shuffle_seed); }},
      {"TEST_RUNNER_TIME_UNIT", "1,2", {}, [](const Settings& s) { return fault_of(s.time); }},
      {"TEST_RUNNER_TIME_INTEGRATION",
       "1,2",
       {},
       [](const Settings& s) { return fault_of(s.time); }},
      {"TEST_RUNNER_TIME_DOCTEST", "1,2", {}, [](const Settings& s) { return fault_of(s.time); }},
      {"TEST_RUNNER_THREADS", "1", {}, [](const Settings& s) { return fault_of(s.threads); }},
      {"TEST_RUNNER_ISOLATION",
       "thread",
       {},
       [](const Settings& s) { return fault_of(s.isolation); }},
      {"TEST_RUNNER_KILL_AFTER",
       "1",
       {{"TEST_RUNNER_ISOLATION", "process"}},
       [](const Settings& s) { return fault_of(s.isolation); }},
      {"TEST_TOTAL_SHARDS",
       "2",
       {{"TEST_SHARD_INDEX", "0"}},
       [](const Settings& s) { return fault_of(s.shard); }},
      {"TEST_SHARD_INDEX",
       "1",
       {{"TEST_TOTAL_SHARDS", "2"}},
       [](const Settings& s) { return fault_of(s.shard); }},
      {"TEST_SHARD_STATUS_FILE", "status", {}, [](const Settings& s) { return fault_of(s.shard); }},
      {"XML_OUTPUT_FILE",
       "out.xml",
       {},
       [](const Settings& s) { return fault_of(s.xml_output_file); }},
      {"TEST_RUNNER_BACKTRACE", "1", {}, [](const Settings& s) { return fault_of(s.backtrace); }},
      {"TEST_RUNNER_STATUS", "never", {}, [](const Settings& s) { return fault_of(s.status); }},
      {"TEST_RUNNER_SLOWEST", "1", {}, [](const Settings& s) { return fault_of(s.slowest); }},
      {"TEST_RUNNER_TRACE_FILE",
       "trace.json",
       {},
       [](const Settings& s) { return fault_of(s.trace_file); }},
      {"TEST_RUNNER_RETRIES", "2", {}, [](const Settings& s) { return fault_of(s.retries); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> vars = c.also;
    vars[std::string(c.name)] = c.good;
    // Proves first that the row is accepted with a good value, so that the fault seen next can
    // come only from the bytes put in its place.
    EXPECT_EQ(c.fault(read_settings(fake_env(vars))), "");
    // Neither byte is valid UTF-8 here: 0xFF occurs in no sequence, and 0xC3 opens a two-byte
    // sequence that then ends. Each is shown as one U+FFFD, written below as the bytes EF BF BD,
    // while the valid "1" before them is kept.
    vars[std::string(c.name)] = "1\xFF\xC3";
    const Settings with = read_settings(fake_env(vars));
    EXPECT_EQ(c.fault(with), std::string(c.name) +
                                 " is `1\xEF\xBF\xBD\xEF\xBF\xBD`, should be valid Unicode text.");
  }
}

TEST(ReadSettings, NothingSetGivesTheDefaults) {
  // Everything below opens its field directly, so the test also relies on an empty environment
  // giving no fault in any of these settings.
  const Settings settings = read_settings(fake_env({}));
  EXPECT_FALSE(*settings.unstable);
  EXPECT_FALSE(*settings.no_capture);
  EXPECT_FALSE(*settings.shuffle);
  EXPECT_EQ(*settings.shuffle_seed, std::nullopt);
  EXPECT_EQ(settings.time->integration.critical.count(), 1000);
  // The setting is good and holds none. The number of workers is not settled here; worker_count
  // does that later from the options and the processors.
  EXPECT_EQ(*settings.threads, std::nullopt);
  EXPECT_EQ(settings.isolation->mode, Isolation::kThread);
  EXPECT_EQ(settings.shard->total, 1u);
  EXPECT_EQ(settings.shard->status_file, std::nullopt);
  EXPECT_EQ(*settings.xml_output_file, std::nullopt);
  EXPECT_EQ(*settings.backtrace, BacktraceSetting::kOff);
  EXPECT_EQ(*settings.status, StatusSetting::kAuto);
  EXPECT_EQ(*settings.slowest, std::nullopt);
  EXPECT_EQ(*settings.trace_file, std::nullopt);
  EXPECT_EQ(*settings.retries, 0u);
}

// The settings of the run as people watch it: each value it takes, and the
// failure message of one it refuses.
TEST(ReadSettings, StatusLineAndSlowestTests) {
  struct Case {
    std::string_view name;
    std::string_view value;
    std::string fault;  // "" when taken
  };
  // This table checks only whether a value is taken and, if not, its message. What the taken
  // values mean is checked after the loop. An empty value is not the same as an unset variable:
  // for the status line and the retries it is a fault.
  const Case cases[] = {
      {"TEST_RUNNER_STATUS", "auto", ""},
      {"TEST_RUNNER_STATUS", "never", ""},
      {"TEST_RUNNER_STATUS", "always",
       "TEST_RUNNER_STATUS is `always`, should be `auto` or `never`."},
      {"TEST_RUNNER_STATUS", "", "TEST_RUNNER_STATUS is ``, should be `auto` or `never`."},
      {"TEST_RUNNER_SLOWEST", "0.5", ""},
      {"TEST_RUNNER_SLOWEST", "3", ""},
      {"TEST_RUNNER_SLOWEST", "0",
       "TEST_RUNNER_SLOWEST is `0`, should be a positive number of seconds."},
      {"TEST_RUNNER_SLOWEST", "-1",
       "TEST_RUNNER_SLOWEST is `-1`, should be a positive number of seconds."},
      {"TEST_RUNNER_RETRIES", "0", ""},
      {"TEST_RUNNER_RETRIES", "+3", ""},
      {"TEST_RUNNER_RETRIES", "-1",
       "TEST_RUNNER_RETRIES is `-1`, should be a number of retries (0 or more)."},
      {"TEST_RUNNER_RETRIES", "two",
       "TEST_RUNNER_RETRIES is `two`, should be a number of retries (0 or more)."},
      {"TEST_RUNNER_RETRIES", "",
       "TEST_RUNNER_RETRIES is ``, should be a number of retries (0 or more)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + std::string(c.value));
    const Settings settings =
        read_settings(fake_env({{std::string(c.name), std::string(c.value)}}));
    // Any name other than the first two falls through to the retries, so a row for a further
    // variable needs a branch of its own here; without one its fault would be looked for in the
    // wrong field.
    const std::string fault = c.name == "TEST_RUNNER_STATUS"    ? fault_of(settings.status)
                              : c.name == "TEST_RUNNER_SLOWEST" ? fault_of(settings.slowest)
                                                                : fault_of(settings.retries);
    EXPECT_EQ(fault, c.fault);
  }
  EXPECT_EQ(*read_settings(fake_env({{"TEST_RUNNER_STATUS", "never"}})).status,
            StatusSetting::kNever);
  // A quarter of a second is kept as 250 milliseconds. The first star opens the setting, the
  // second the optional that is none when the variable is unset.
  EXPECT_EQ(**read_settings(fake_env({{"TEST_RUNNER_SLOWEST", "0.25"}})).slowest,
            std::chrono::milliseconds(250));
  EXPECT_EQ(*read_settings(fake_env({{"TEST_RUNNER_RETRIES", "+3"}})).retries, 3u);
}

// The boolean settings: any value but "0" is on, the empty one included;
// TEST_RUNNER_UNSTABLE only needs to be there.
TEST(ReadSettings, SwitchesAndTheBacktraceChoice) {
  struct Case {
    // None stands for an unset variable, which has to be kept apart from the empty text.
    std::optional<std::string> value;
    // Expected for the capture and shuffle switches only. TEST_RUNNER_UNSTABLE follows another
    // rule and is checked against whether `value` is there.
    bool on;
    BacktraceSetting backtrace;
  };
  // "0" and unset agree for the switches and the backtrace. The match on "full" is exact, so
  // "FULL" is just another text and gives the short form, as the empty text does.
  const Case cases[] = {
      {std::nullopt, false, BacktraceSetting::kOff}, {"0", false, BacktraceSetting::kOff},
      {"1", true, BacktraceSetting::kShort},         {"", true, BacktraceSetting::kShort},
      {"full", true, BacktraceSetting::kFull},       {"FULL", true, BacktraceSetting::kShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<unset>"));
    std::map<std::string, std::string> vars;
    if (c.value) {
      for (const char* name : {"TEST_RUNNER_NOCAPTURE", "TEST_RUNNER_SHUFFLE",
                               "TEST_RUNNER_UNSTABLE", "TEST_RUNNER_BACKTRACE"}) {
        // All four variables get the same value, so one row shows how their rules differ: "0"
        // turns capture and shuffle off but still counts as set for TEST_RUNNER_UNSTABLE.
        vars[name] = *c.value;
      }
    }
    const Settings settings = read_settings(fake_env(vars));
    EXPECT_EQ(*settings.no_capture, c.on);
    EXPECT_EQ(*settings.shuffle, c.on);
    EXPECT_EQ(*settings.unstable, c.value.has_value());
    EXPECT_EQ(*settings.backtrace, c.backtrace);
  }
}

// The report paths are made absolute as they are read, so that a test that
// changes the working directory does not move them; an empty value is no
// file.
TEST(ReadSettings, ReportPathsAreMadeAbsolute) {
  // The expected paths are built from the directory the test runs in, so they hold wherever it is
  // started.
  const std::string here = platform::make_absolute(".").value();
  const Settings settings = read_settings(
      fake_env({{"XML_OUTPUT_FILE", "out.xml"}, {"TEST_SHARD_STATUS_FILE", "status"}}));
  EXPECT_EQ(*settings.xml_output_file, platform::join_path(here, "out.xml"));
  EXPECT_EQ(settings.shard->status_file, platform::join_path(here, "status"));
  // A path that is absolute already must come back as it is, without the working directory put in
  // front of it.
  const std::string absolute = platform::join_path(here, "elsewhere.xml");
  EXPECT_EQ(*read_settings(fake_env({{"XML_OUTPUT_FILE", absolute}})).xml_output_file, absolute);
  const Settings empty =
      read_settings(fake_env({{"XML_OUTPUT_FILE", ""}, {"TEST_SHARD_STATUS_FILE", ""}}));
  EXPECT_EQ(*empty.xml_output_file, std::nullopt) << "empty asks for no file";
  // Here the optional holds an empty string and is not none, unlike the XML file above. Made
  // absolute like other values, the empty text could come out as the working directory itself,
  // which does exist.
  EXPECT_EQ(empty.shard->status_file, "") << "a file that cannot be touched, not the directory";
}

// The terminal's variables are kept as they were, for the colour code alone,
// and never checked: a value that is not text is no fault of the run.
TEST(ReadSettings, TerminalVariablesAreKeptUnchecked) {
  // Kept in a named variable because the lookup made from it reads `settings.terminal` and must
  // not outlive it.
  const Settings settings = read_settings(
      fake_env({{"TERM", "xterm"}, {"HOME", "/h\xFF"}, {"TEST_RUNNER_THREADS", "2"}}));
  const EnvLookup terminal = terminal_env(settings);
  EXPECT_EQ(env_text(terminal, "TERM"), "xterm");
  // The lookup still tells that HOME was there but is not text, while env_text, on the next line,
  // gives none for it, the same as for TERMINFO, which was never set.
  EXPECT_EQ(terminal("HOME").kind, platform::EnvText::Kind::kNotText);
  EXPECT_EQ(env_text(terminal, "HOME"), std::nullopt);
  EXPECT_EQ(env_text(terminal, "TERMINFO"), std::nullopt);
  // The variable is set to "2" in the environment, yet this lookup knows only the terminal's names
  // and reports it as unset.
  EXPECT_EQ(env_text(terminal, "TEST_RUNNER_THREADS"), std::nullopt) << "only the terminal's";
}

}  // namespace
}  // namespace runner
