/*
 * Sorts each finished test into one counter and at most one result list, and finds the reason
 * shown for an ignored test.
 */
#include "runner/result.h"

#include <utility>

namespace runner {

void RunTally::add(CompletedTest test) {
  // Failure is the default; a time-limit failure changes only the list, so it still raises
  // `failed`.
  std::uint64_t* count = &failed;
  std::vector<Entry>* list = &failures;
  switch (test.outcome.kind) {
    case Outcome::kOk:
      count = &passed;
      list = &successes;
      break;
    case Outcome::kIgnored:
      count = &ignored;
      list = &ignores;
      break;
    case Outcome::kBench:
      count = &measured;
      list = nullptr;
      break;
    case Outcome::kTimeFailed:
      list = &time_failures;
      break;
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      break;
  }
  ++*count;
  if (test.flaky()) ++flaky;
  if (!list) return;
  Entry entry{test.desc, std::move(test.stdout_bytes)};
  if (test.outcome.kind == Outcome::kFailedMsg) entry.message = std::move(test.outcome.message);
  list->push_back(std::move(entry));
}

// The view can point into `test`, so it must not outlive it.
std::optional<std::string_view> ignore_reason(const CompletedTest& test) {
  if (!test.outcome.message.empty()) return test.outcome.message;
  return test.desc->ignore_message;
}

}  // namespace runner
