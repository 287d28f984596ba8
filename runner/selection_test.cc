/*
 * Pins which tests survive selection, how they are dealt to shards and how a seed reorders them,
 * using two small fixed tables. The builders make descriptors that differ from a plain one in a
 * single field, and results are compared as lists of names. Shuffling and sharding change their
 * argument in place, so the helpers work on copies and the tables stay constant. kSuite is listed
 * in byte order of name, and the permutation and shard checks take a sorted list for its table
 * order, so a new entry has to keep that order.
 */
#include "runner/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace runner {
namespace {

// Empty because no test here calls a body; bench() needs only the address of a function with the
// right signature.
void bench_body(Bencher&) {}

// Callers pass string literals, so the name stays valid for the whole program even if a descriptor
// holds no more than a view of it.
TestDescriptor test(std::string_view name) {
  TestDescriptor d;
  d.name = name;
  return d;
}

TestDescriptor ignored(std::string_view name) {
  TestDescriptor d = test(name);
  d.ignored = true;
  return d;
}

// The mode is a parameter so that kMixed can hold both kinds of expected failure, with and without
// a text; the exclusion has to drop both.
TestDescriptor should_fail(std::string_view name, ShouldFail mode) {
  TestDescriptor d = test(name);
  d.should_fail = mode;
  return d;
}

// The body pointer is the one difference from test(name), which lets a later test compare the
// shuffle of benchmarks with that of plain tests of the same names.
TestDescriptor bench(std::string_view name) {
  TestDescriptor d = test(name);
  d.bench_fn = &bench_body;
  return d;
}

// The suite's seven scenario names, in table order.
const std::vector<TestDescriptor> kSuite = {
    test("first_install_emits_primer_and_writes_sentinel"),
    test("no_sentinel_first_install_does_not_require_perch"),
    test("primer_body_contains_verbatim_blurb"),
    test("qor_echo_commune_guard_skips_emission"),
    test("second_invocation_does_not_re_prompt"),
    test("sentinel_present_no_emit"),
    test("subagent_invocation_skips_primer"),
};

// A table with every kind of marker.
const std::vector<TestDescriptor> kMixed = {
    bench("bench_parse"),
    should_fail("fails_expected", ShouldFail::kYes),
    should_fail("fails_with_text", ShouldFail::kYesWithText),
    ignored("ignored_slow"),
    test("plain_one"),
    ignored("plain_slow"),
};

// Copies the names in their current order, so a comparison checks order as well as membership.
// Flags are not part of it and need checks of their own.
std::vector<std::string> names(const std::vector<TestDescriptor>& tests) {
  std::vector<std::string> out;
  for (const TestDescriptor& t : tests) out.emplace_back(t.name);
  return out;
}

// One row of the filter table, run against kSuite. The size of `expected` plus `filtered_out` has
// to come to 7, the size of that table.
struct SelectCase {
  const char* label;
  std::vector<std::string> filters;
  std::vector<std::string> skip;
  bool exact;
  std::vector<std::string> expected;
  std::uint64_t filtered_out;
};

// Skip filters are counted as a union: "sentinel" hits three names and "primer" three, but the
// first name holds both, so five are removed and two stay. With `exact` the same rule binds the
// skip list: "sentinel" equals no whole name and removes nothing.
TEST(SelectTests, FiltersAndSkipFilters) {
  const SelectCase cases[] = {
      {"no filters keeps all", {}, {}, false, names(kSuite), 0},
      {"substring filter",
       {"sentinel"},
       {},
       false,
       {"first_install_emits_primer_and_writes_sentinel",
        "no_sentinel_first_install_does_not_require_perch", "sentinel_present_no_emit"},
       4},
      {"exact filter needs whole name", {"sentinel"}, {}, true, {}, 7},
      {"exact filter selects one",
       {"sentinel_present_no_emit"},
       {},
       true,
       {"sentinel_present_no_emit"},
       6},
      {"empty filter matches all", {""}, {}, false, names(kSuite), 0},
      {"empty filter exact matches none", {""}, {}, true, {}, 7},
      {"any filter may match",
       {"subagent", "primer_body"},
       {},
       false,
       {"primer_body_contains_verbatim_blurb", "subagent_invocation_skips_primer"},
       5},
      {"case sensitive", {"SENTINEL"}, {}, false, {}, 7},
      {"skip equal to filter removes it", {"subagent"}, {"subagent"}, false, {}, 7},
      {"skip by substring",
       {},
       {"sentinel", "primer"},
       false,
       {"qor_echo_commune_guard_skips_emission", "second_invocation_does_not_re_prompt"},
       5},
      {"exact skip removes only that name",
       {},
       {"sentinel_present_no_emit", "sentinel"},
       true,
       {"first_install_emits_primer_and_writes_sentinel",
        "no_sentinel_first_install_does_not_require_perch", "primer_body_contains_verbatim_blurb",
        "qor_echo_commune_guard_skips_emission", "second_invocation_does_not_re_prompt",
        "subagent_invocation_skips_primer"},
       1},
  };
  for (const SelectCase& c : cases) {
    RunOptions options;
    options.filters = c.filters;
    options.skip = c.skip;
    options.exact = c.exact;
    const Selection selection = select_tests(kSuite, options);
    // A failed EXPECT does not end the loop, so one run reports each broken row by its label.
    EXPECT_EQ(names(selection.tests), c.expected) << c.label;
    EXPECT_EQ(selection.filtered_out, c.filtered_out) << c.label;
  }
}

// Goes through the three modes with one options object, changing only `ignored`. The ignored
// entries of kMixed are at indexes 3 and 5.
TEST(SelectTests, IgnoredModes) {
  RunOptions options;
  Selection selection = select_tests(kMixed, options);
  EXPECT_EQ(selection.tests.size(), kMixed.size());
  EXPECT_EQ(selection.filtered_out, 0u);  // ignored tests are selected, reported as ignored
  EXPECT_TRUE(selection.tests[3].ignored);

  options.ignored = IgnoredMode::kIncludeIgnored;
  selection = select_tests(kMixed, options);
  EXPECT_EQ(selection.tests.size(), kMixed.size());
  // With ignored tests included, the flag must be gone from the copies, or they would be selected
  // and still reported as ignored.
  for (const TestDescriptor& t : selection.tests) EXPECT_FALSE(t.ignored) << t.name;

  options.ignored = IgnoredMode::kOnlyIgnored;
  selection = select_tests(kMixed, options);
  EXPECT_EQ(names(selection.tests), (std::vector<std::string>{"ignored_slow", "plain_slow"}));
  // Two of six entries are ignored, so the other four count as filtered out.
  EXPECT_EQ(selection.filtered_out, 4u);
  for (const TestDescriptor& t : selection.tests) EXPECT_FALSE(t.ignored) << t.name;

  // None of the suite's scenarios is ignored.
  selection = select_tests(kSuite, options);
  // The options still ask for only ignored tests here, so all seven entries drop out.
  EXPECT_TRUE(selection.tests.empty());
  EXPECT_EQ(selection.filtered_out, 7u);
}

// The filters match four of the six entries and the exclusion then drops the two expected
// failures, leaving two and a count of 6 - 2 = 4. The filter "plain_slow" is given first but its
// test comes last, since the result follows the table. That test is also ignored, and is selected
// all the same.
TEST(SelectTests, ExcludeExpectedFailuresAndKeepBenchmarks) {
  RunOptions options;
  options.exclude_should_fail = true;
  options.filters = {"plain_slow", "fails", "bench"};
  const Selection selection = select_tests(kMixed, options);
  EXPECT_EQ(names(selection.tests), (std::vector<std::string>{"bench_parse", "plain_slow"}));
  EXPECT_EQ(selection.filtered_out, 4u);
  EXPECT_TRUE(selection.tests[0].is_benchmark());
}

// The skip text is matched against names, not against the flag: "ignored" removes ignored_slow,
// while plain_slow carries the flag but not the word and stays. One of six is left, so five are
// filtered out.
TEST(SelectTests, FilterAppliesBeforeIgnoredMode) {
  RunOptions options;
  options.ignored = IgnoredMode::kOnlyIgnored;
  options.skip = {"ignored"};
  const Selection selection = select_tests(kMixed, options);
  EXPECT_EQ(names(selection.tests), (std::vector<std::string>{"plain_slow"}));
  EXPECT_EQ(selection.filtered_out, 5u);
}

// Takes the vector by value, so the in-place shuffle works on a copy and a constant table can be
// passed. By default benchmarks are shuffled like tests.
std::vector<std::string> shuffled(std::vector<TestDescriptor> tests, std::uint64_t seed,
                                  bool run_benchmarks = false) {
  shuffle_tests(tests, seed, run_benchmarks);
  return names(tests);
}

// The expected list depends on the names in kSuite as much as on the seed: renaming, adding or
// removing an entry there changes it too.
TEST(ShuffleTests, PinnedOrderForFixedSeed) {
  // Pinned once, and cross-checked against an independent script of the same
  // hash chain; a change means saved seeds no longer reproduce their runs.
  EXPECT_EQ(
      shuffled(kSuite, 42),
      (std::vector<std::string>{
          "qor_echo_commune_guard_skips_emission", "first_install_emits_primer_and_writes_sentinel",
          "no_sentinel_first_install_does_not_require_perch", "subagent_invocation_skips_primer",
          "sentinel_present_no_emit", "primer_body_contains_verbatim_blurb",
          "second_invocation_does_not_re_prompt"}));
}

TEST(ShuffleTests, AnotherSelectionReordersTheOthers) {
  // The names take part in the hash: dropping one test changes the order of
  // the rest for the same seed.
  std::vector<TestDescriptor> six(kSuite.begin(), kSuite.end() - 1);
  // Leaving the dropped name out of the seven-test order would give a list that starts with the
  // qor_echo test; this one starts with first_install, so the rest really moved.
  EXPECT_EQ(
      shuffled(six, 42),
      (std::vector<std::string>{"first_install_emits_primer_and_writes_sentinel",
                                "second_invocation_does_not_re_prompt",
                                "no_sentinel_first_install_does_not_require_perch",
                                "qor_echo_commune_guard_skips_emission", "sentinel_present_no_emit",
                                "primer_body_contains_verbatim_blurb"}));
}

// The seeds include both ends of the unsigned 64-bit range.
TEST(ShuffleTests, SameSeedSameOrderAndAPermutation) {
  for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 18446744073709551615ULL}) {
    const std::vector<std::string> first = shuffled(kSuite, seed);
    EXPECT_EQ(first, shuffled(kSuite, seed)) << seed;
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    // Sorting the shuffled names must give back the table, which shows that no test was lost or
    // doubled.
    EXPECT_EQ(sorted, names(kSuite)) << seed;
  }
  // Different seeds give different orders for at least one of a few seeds.
  const std::vector<std::string> base = shuffled(kSuite, 1);
  bool differs = false;
  for (std::uint64_t seed = 2; seed < 10; ++seed) differs |= shuffled(kSuite, seed) != base;
  EXPECT_TRUE(differs);
}

// bench_a is put at index 2 and bench_b at the end, so the seven tests share the other places.
// Without the `moved` check, a shuffle that does nothing would pass.
TEST(ShuffleTests, MeasuredBenchmarksKeepTheirPlaces) {
  std::vector<TestDescriptor> tests = kSuite;
  tests.insert(tests.begin() + 2, bench("bench_a"));
  tests.push_back(bench("bench_b"));
  bool moved = false;
  for (std::uint64_t seed = 0; seed < 5; ++seed) {
    const std::vector<std::string> order = shuffled(tests, seed, /*run_benchmarks=*/true);
    EXPECT_EQ(order[2], "bench_a");
    EXPECT_EQ(order.back(), "bench_b");
    moved |= order != names(tests);
  }
  EXPECT_TRUE(moved);
}

TEST(ShuffleTests, BenchmarksRunAsTestsAreShuffledAsTests) {
  // Without --bench a benchmark is just a test that runs once: it counts in
  // the hash and moves like one, so the order is the one the same names get
  // as plain tests.
  std::vector<TestDescriptor> with_benches = kSuite;
  with_benches.insert(with_benches.begin() + 2, bench("bench_a"));
  with_benches.push_back(bench("bench_b"));
  std::vector<TestDescriptor> as_tests = kSuite;
  as_tests.insert(as_tests.begin() + 2, test("bench_a"));
  as_tests.push_back(test("bench_b"));
  bool bench_moved = false;
  for (std::uint64_t seed = 0; seed < 5; ++seed) {
    const std::vector<std::string> order = shuffled(with_benches, seed);
    EXPECT_EQ(order, shuffled(as_tests, seed)) << seed;
    // Equal orders alone would also come from a shuffle that moves nothing, so at least one seed
    // has to shift a benchmark from its place.
    bench_moved |= order[2] != "bench_a" || order.back() != "bench_b";
  }
  EXPECT_TRUE(bench_moved);
}

// With no test or one there is a single possible order, whatever the seed.
TEST(ShuffleTests, EmptyAndSingle) {
  EXPECT_TRUE(shuffled({}, 7).empty());
  EXPECT_EQ(shuffled({test("only")}, 7), (std::vector<std::string>{"only"}));
}

// The shards of a selection, each as the names it keeps, in its own order.
std::vector<std::vector<std::string>> shards_of(const Selection& selection, std::uint64_t total) {
  std::vector<std::vector<std::string>> out;
  for (std::uint64_t index = 0; index < total; ++index) {
    // Each shard starts from a fresh copy of the whole selection; narrowing one that is already
    // narrowed would deal the names out a second time.
    Selection shard = selection;
    keep_shard(shard, index, total);
    // Dropped tests are added to the count already there: with 5 filtered out before and one of
    // two tests kept, the new count is 5 + 2 - 1 = 6.
    EXPECT_EQ(shard.filtered_out,
              selection.filtered_out + selection.tests.size() - shard.tests.size());
    out.push_back(names(shard.tests));
  }
  return out;
}

// Skipping one name leaves six tests. The totals cover one shard with everything, uneven and even
// deals, one test per shard, and 7, where one shard is empty.
TEST(KeepShard, EveryTestInExactlyOneShardInTableOrder) {
  RunOptions skip_one;
  skip_one.skip = {"second"};
  const Selection selection = select_tests(kSuite, skip_one);
  for (std::uint64_t total : {1u, 2u, 3u, 6u, 7u}) {
    std::vector<std::string> all;
    for (const auto& shard : shards_of(selection, total)) {
      EXPECT_TRUE(std::is_sorted(shard.begin(), shard.end())) << total;  // table order kept
      all.insert(all.end(), shard.begin(), shard.end());
    }
    std::sort(all.begin(), all.end());
    // The shards joined and sorted must equal the selection, so a test in two shards or in none
    // fails here.
    EXPECT_EQ(all, names(selection.tests)) << total;
  }
}

TEST(KeepShard, DealsByNameNotByTablePosition) {
  // Out of name order on purpose: the shards follow the names, so two
  // processes agree whatever order their tables list the tests in.
  Selection selection;
  // In name order a, c and e are at positions 0, 2 and 4 and go to shard 0; b and d go to shard 1,
  // which lists d first because the table does.
  selection.tests = {test("d"), test("b"), test("a"), test("c"), test("e")};
  const std::vector<std::vector<std::string>> expected = {{"a", "c", "e"}, {"d", "b"}};
  EXPECT_EQ(shards_of(selection, 2), expected);
}

TEST(KeepShard, MoreShardsThanTestsLeavesSomeEmpty) {
  Selection selection;
  selection.tests = {test("a"), test("b")};
  // A count other than zero shows that sharding adds to it instead of replacing it.
  selection.filtered_out = 5;
  const std::vector<std::vector<std::string>> expected = {{"a"}, {"b"}, {}, {}};
  EXPECT_EQ(shards_of(selection, 4), expected);
}

// A negative count would wrap into a huge unsigned seed, so it gives none; 0 is a real seed and
// has to stay distinct from none.
TEST(SeedFromClock, NoneBefore1970) {
  EXPECT_EQ(seed_from_clock(-1), std::nullopt);
  EXPECT_EQ(seed_from_clock(0), std::optional<std::uint64_t>(0));
  EXPECT_EQ(seed_from_clock(1765800000000000000),
            std::optional<std::uint64_t>(1765800000000000000));
}

}  // namespace
}  // namespace runner
