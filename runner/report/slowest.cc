/*
 * Times the tests from their start and result events and, when the run ends, writes the longest
 * ones above the threshold. Starts wait in one list until their result puts a time in a second
 * list, which end_run filters, sorts and cuts. Both lists hold descriptor pointers, so the
 * descriptors must stay valid until end_run returns.
 */
#include "runner/report/slowest.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runner/report/report_helpers.h"

namespace runner {

SlowestTests::SlowestTests(Sink& sink, std::chrono::milliseconds threshold,
                           std::function<Clock::time_point()> now)
    : sink_(sink), threshold_(threshold), now_(std::move(now)) {}

IoStatus SlowestTests::begin_run(std::uint64_t test_count,
                                 std::optional<std::uint64_t> /*shuffle_seed*/) {
  finished_.reserve(test_count);
  return {};
}

IoStatus SlowestTests::test_started(const TestDescriptor& desc) {
  started_.emplace_back(&desc, now_());
  return {};
}

IoStatus SlowestTests::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  // Matched by descriptor address, not by name. A result without a recorded start counts as zero
  // unless it brings its own execution time.
  const auto it = std::find_if(started_.begin(), started_.end(),
                               [&](const auto& entry) { return entry.first == test.desc; });
  std::chrono::nanoseconds time{0};
  if (it != started_.end()) {
    time = now_() - it->second;
    started_.erase(it);
  }
  if (test.exec_time) time = *test.exec_time;
  finished_.push_back({test.desc, time});
  return {};
}

IoStatus SlowestTests::end_run(const RunTally& /*tally*/) {
  // Counts results, not slow tests. finished_ is not emptied here, so results from before an
  // earlier end_run count as well.
  if (finished_.size() < 2) return {};
  std::vector<Timed> slow;
  for (const Timed& timed : finished_) {
    if (timed.time > threshold_) slow.push_back(timed);
  }
  if (slow.empty()) return {};
  std::stable_sort(slow.begin(), slow.end(),
                   [](const Timed& a, const Timed& b) { return a.time > b.time; });
  if (slow.size() > kSlowestListed) slow.resize(kSlowestListed);
  std::string text = "slowest tests, longer than " + seconds_2(threshold_) + "s:\n";
  for (const Timed& timed : slow) {
    text += "    ";
    text += timed.desc->name;
    text += ": " + seconds_2(timed.time) + "s\n";
  }
  text += "\n";
  return write_plain(sink_, text);
}

}  // namespace runner
