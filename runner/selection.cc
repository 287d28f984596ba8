/*
 * Turns the test table into the list a run works through: select_tests copies the matching
 * entries, take_shard cuts the list down to one shard, and shuffle_tests reorders what is left. A
 * listing uses the first step only. Each step changes the caller's copy of the descriptors, so the
 * table itself stays as it was. The order of the steps matters: the shuffle hashes the names it is
 * given, so a shard is shuffled by its own names and not by those of the whole table.
 */
#include "runner/selection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file.h"
#include "runner/settings.h"
#include "runner/siphash.h"

namespace runner {
namespace {

// An empty filter occurs in every name, so without `exact` it matches them all.
bool matches(std::string_view filter, std::string_view name, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool any_matches(const std::vector<std::string>& filters, std::string_view name, bool exact) {
  return std::any_of(filters.begin(), filters.end(),
                     [&](const std::string& filter) { return matches(filter, name, exact); });
}

// Shifting instead of copying memory fixes the byte order, so a seed gives the same hash input on
// every machine: 258 becomes 02 01 and six zero bytes.
void append_u64_le(std::string& bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t hash(std::string_view bytes) { return siphash13(SipKey{}, bytes); }

// Fisher-Yates driven by a hash chain: the names are hashed once into
// `extra`, which every step mixes with the previous state, so the order
// depends on both the seed and the exact set of names.
void shuffle_in_place(std::vector<TestDescriptor>& tests, std::uint64_t seed) {
  const std::size_t n = tests.size();
  std::string input;
  append_u64_le(input, n);
  for (const TestDescriptor& test : tests) {
    append_u64_le(input, 2);
    // The byte after the name marks its end, so that the names "ab", "c" and "a", "bc" give
    // different input.
    input.append(test.name);
    input.push_back(static_cast<char>(0xff));
    append_u64_le(input, 0);
  }
  const std::uint64_t extra = hash(input);

  std::uint64_t state = seed;
  for (std::size_t i = 0; i < n; ++i) {
    std::string step;
    append_u64_le(step, state);
    append_u64_le(step, extra);
    state = hash(step);
    // `n - i` is at least 1, so the division is defined. With 5 tests and i = 3, j is 0 or 1, and
    // place 3 is swapped with itself or with place 4.
    const std::uint64_t j = state % static_cast<std::uint64_t>(n - i);
    std::swap(tests[i], tests[i + static_cast<std::size_t>(j)]);
  }
}

}  // namespace

Selection select_tests(std::span<const TestDescriptor> table, const RunOptions& options) {
  Selection selection;
  for (const TestDescriptor& entry : table) {
    // No filters at all means every name passes; any_matches alone would say false for an empty
    // list.
    if (!options.filters.empty() && !any_matches(options.filters, entry.name, options.exact)) {
      continue;
    }
    if (any_matches(options.skip, entry.name, options.exact)) continue;
    if (options.exclude_should_fail && entry.should_fail != ShouldFail::kNo) continue;
    TestDescriptor kept = entry;
    switch (options.ignored) {
      case IgnoredMode::kNormal:
        break;
      case IgnoredMode::kIncludeIgnored:
        kept.ignored = false;
        break;
      case IgnoredMode::kOnlyIgnored:
        if (!kept.ignored) continue;
        kept.ignored = false;
        break;
    }
    selection.tests.push_back(kept);
  }
  selection.filtered_out = table.size() - selection.tests.size();
  return selection;
}

void keep_shard(Selection& selection, std::uint64_t index, std::uint64_t total) {
  std::vector<TestDescriptor>& tests = selection.tests;
  std::vector<std::size_t> by_name(tests.size());
  for (std::size_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  // Positions are sorted, not tests, so the list keeps its order. The sort is stable so that equal
  // names are dealt out alike in every process.
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&](std::size_t a, std::size_t b) { return tests[a].name < tests[b].name; });
  std::vector<bool> kept(tests.size());
  // For the names c, a, b and shard 0 of 2, `by_name` is 1, 2, 0: a and c are kept, and the shard
  // reads c, a. `total` must not be zero.
  for (std::size_t k = 0; k < by_name.size(); ++k) kept[by_name[k]] = k % total == index;
  std::vector<TestDescriptor> shard;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (kept[i]) shard.push_back(tests[i]);
  }
  selection.filtered_out += tests.size() - shard.size();
  tests = std::move(shard);
}

platform::Status take_shard(const Checked<ShardSettings>& shard, Selection& selection) {
  if (!shard.ok()) return shard.error();
  if (shard->status_file) {
    // The file is touched whenever it is named, even if there is a single shard and nothing to
    // cut.
    if (auto s = platform::touch_file(*shard->status_file); !s) {
      return platform::Error::custom(
          platform::ErrorKind::InvalidInput,
          "TEST_SHARD_STATUS_FILE cannot be touched: " + s.error().render());
    }
  }
  if (shard->total > 1) keep_shard(selection, shard->index, shard->total);
  return {};
}

void shuffle_tests(std::vector<TestDescriptor>& selected, std::uint64_t seed, bool run_benchmarks) {
  std::vector<std::size_t> positions;
  std::vector<TestDescriptor> tests;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (run_benchmarks && selected[i].is_benchmark()) continue;
    positions.push_back(i);
    tests.push_back(selected[i]);
  }
  shuffle_in_place(tests, seed);
  // For test, benchmark, test with run_benchmarks on, `positions` is 0, 2: the shuffled tests go
  // back to those places and the benchmark stays at 1.
  for (std::size_t k = 0; k < positions.size(); ++k) selected[positions[k]] = tests[k];
}

std::optional<std::uint64_t> seed_from_clock(std::int64_t ns_since_epoch) {
  if (ns_since_epoch < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ns_since_epoch);
}

}  // namespace runner
