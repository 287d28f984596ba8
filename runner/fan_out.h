// One ordered fan-out of a run's events to every consumer.
//
// The run registers its consumers once (the log file, the report format's
// writer, ...) and hands every event to the fan-out only; the fan-out passes
// each event to the consumers in registration order and stops at the first
// error, so a consumer after a failed one never sees that event, and the run
// ends with that error. Adding a consumer is one add() call where the run
// is set up.
#pragma once

#include "platform/requires_cxx20.h"

#include <vector>

#include "runner/events.h"

namespace runner {

class FanOut final : public RunEvents {
 public:
  // Appends `consumer`, which must outlive the fan-out. Consumers see each
  // event in the order they were added.
  void add(RunEvents& consumer) { consumers_.push_back(&consumer); }

  // Each passes the event on in order and returns the first error.
  IoStatus begin_listing() override;
  IoStatus list_entry(const TestDescriptor& desc, std::string_view kind_word) override;
  IoStatus end_listing(const ListTally& tally) override;
  IoStatus begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  IoStatus test_started(const TestDescriptor& desc) override;
  IoStatus test_running_long(const TestDescriptor& desc) override;
  IoStatus test_retried(const CompletedTest& attempt) override;
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override;
  IoStatus end_run(const RunTally& tally) override;

 private:
  template <typename Event>
  IoStatus each(Event event) {
    for (RunEvents* consumer : consumers_) {
      if (auto s = event(*consumer); !s) return s;
    }
    return {};
  }

  std::vector<RunEvents*> consumers_;
};

}  // namespace runner
