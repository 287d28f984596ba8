// The slowest tests of a pretty run, named after its summary.
//
// A consumer of the run's events beside the pretty writer, made when
// TEST_RUNNER_SLOWEST gives a threshold. Each test's time is its execution
// time when the run measures it (--report-time, --ensure-time), else the
// time from its start to its result as the coordinator sees them. After the
// summary of a run of more than one result it writes, when any test took
// longer than the threshold,
//
//   slowest tests, longer than 0.50s:
//       encodes_the_video: 2.50s
//       downloads_the_mirror: 1.50s
//
// followed by an empty line: at most kSlowestListed of them, slowest first
// (equal times in the order their results came).
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "runner/events.h"
#include "runner/report/sink.h"

namespace runner {

inline constexpr std::size_t kSlowestListed = 10;

class SlowestTests final : public RunEvents {
 public:
  using Clock = std::chrono::steady_clock;

  // `sink` (the report's) must outlive the consumer; `now` is the clock,
  // a test's own in tests.
  SlowestTests(Sink& sink, std::chrono::milliseconds threshold,
               std::function<Clock::time_point()> now = &Clock::now);

  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

 private:
  struct Timed {
    const TestDescriptor* desc;
    std::chrono::nanoseconds time;
  };

  Sink& sink_;
  std::chrono::milliseconds threshold_;
  std::function<Clock::time_point()> now_;
  // When each test in flight started, by its descriptor; few at a time.
  std::vector<std::pair<const TestDescriptor*, Clock::time_point>> started_;
  std::vector<Timed> finished_;
};

}  // namespace runner
