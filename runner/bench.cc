// Benchmark measurement: batches sized to about a millisecond, then the median
// and spread of the per-call times over the samples.
#include "runner/bench.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTargetBatch = std::chrono::milliseconds(1);
constexpr auto kMeasureFor = std::chrono::seconds(1);
constexpr std::size_t kMaxSamples = 200;

std::uint64_t time_batch(const std::function<void()>& fn, std::uint64_t calls) {
  const auto start = Clock::now();
  for (std::uint64_t i = 0; i < calls; ++i) fn();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

}  // namespace

void Bencher::iter(const std::function<void()>& fn) {
  if (mode_ == Mode::kTest) {
    fn();
    return;
  }
  // Grow the batch until it takes about a millisecond, so that the clock's
  // resolution does not dominate.
  std::uint64_t calls = 1;
  while (calls < (std::uint64_t{1} << 30) &&
         time_batch(fn, calls) <
             static_cast<std::uint64_t>(std::chrono::nanoseconds(kTargetBatch).count())) {
    calls *= 2;
  }
  std::vector<std::uint64_t> per_call;
  const auto stop = Clock::now() + kMeasureFor;
  while (per_call.size() < kMaxSamples && (per_call.size() < 5 || Clock::now() < stop)) {
    per_call.push_back(time_batch(fn, calls) / calls);
  }
  std::sort(per_call.begin(), per_call.end());
  const std::size_t n = per_call.size();
  median_ns_ = per_call[n / 2];
  spread_ns_ = (per_call[(3 * n) / 4] - per_call[n / 4]) / 2;
}

std::string Bencher::summary() const {
  std::string number = group_thousands(median_ns_);
  if (number.size() < 11) number.insert(0, 11 - number.size(), ' ');
  return number + " ns/iter (+/- " + group_thousands(spread_ns_) + ")";
}

std::string group_thousands(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace runner
