// Which tests of the table take part in a run or a listing, and in what order.
//
// Selection keeps table order; a build farm's shard of it is dealt by name;
// shuffling, when a seed is given, reorders the selected tests with a hash of
// the seed and their names, so that one seed and one set of selected names
// always give one order, on every platform.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/error.h"
#include "runner/options.h"
#include "runner/settings.h"
#include "runner/test.h"

namespace runner {

struct Selection {
  std::vector<TestDescriptor> tests;  // copies of the surviving entries, in table order
  std::uint64_t filtered_out = 0;     // table size minus survivors
};

// Applies, in order: the filters (any one must match), the skip filters (none
// may match), the exclusion of expected failures, and the ignored mode (include
// ignored clears every ignored flag; only ignored keeps the ignored tests and
// clears their flags). A filter matches a name it occurs in, or with `exact`
// the name equal to it; comparison is by bytes. A surviving ignored test is
// selected, not filtered out: it is reported as ignored.
//
// A run and a listing select alike: benchmarks stay in the list; the listing
// shows them as benchmarks, and dispatch runs each benchmark once as a test
// unless run_benchmarks is on.
Selection select_tests(std::span<const TestDescriptor> table, const RunOptions& options);

// Keeps only the tests of shard `index` of `total`: the selected tests in
// byte order of name are dealt out to the shards in turn, so the k-th belongs
// to shard k % total. Every test lands in exactly one shard, the same one in
// every process whatever the seed, as sharding comes before shuffling. The
// tests of other shards count as filtered out; the kept ones keep their order.
void keep_shard(Selection& selection, std::uint64_t index, std::uint64_t total);

// Narrows `selection` to this process's shard when a build farm asks for one
// (TEST_TOTAL_SHARDS and TEST_SHARD_INDEX, as read_shard_settings read
// them), and touches TEST_SHARD_STATUS_FILE when set, which tells the farm
// the request was understood. Called by the run before anything is
// reported; the error (the settings' fault, or the touch's) is the message
// of the failure notice that stops the run.
platform::Status take_shard(const Checked<ShardSettings>& shard, Selection& selection);

// Reorders the tests of `selected` with SipHash-1-3 (zero key) driven by
// `seed`. A benchmark that runs once as a test (`run_benchmarks` off) is
// shuffled like any test. With `run_benchmarks` on, benchmarks keep their
// positions and the tests are shuffled among the remaining ones.
void shuffle_tests(std::vector<TestDescriptor>& selected, std::uint64_t seed, bool run_benchmarks);

// The seed used when shuffling is requested without one: the nanoseconds since
// 1970-01-01 00:00:00 UTC, as an unsigned number. None when the clock stands
// before 1970; the caller then stops the run with a failure notice that begins
// "Failed to get system time".
std::optional<std::uint64_t> seed_from_clock(std::int64_t ns_since_epoch);

}  // namespace runner
