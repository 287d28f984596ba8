#include "runner/result.h"

#include <utility>

namespace runner {

void RunTally::add(CompletedTest test) {
  Entry entry{test.desc, std::move(test.stdout_bytes), std::nullopt};
  switch (test.outcome.kind) {
    case Outcome::kOk:
      ++passed;
      successes.push_back(std::move(entry));
      break;
    case Outcome::kFailed:
      ++failed;
      failures.push_back(std::move(entry));
      break;
    case Outcome::kFailedMsg:
      ++failed;
      entry.message = std::move(test.outcome.message);
      failures.push_back(std::move(entry));
      break;
    case Outcome::kIgnored:
      ++ignored;
      ignores.push_back(std::move(entry));
      break;
    case Outcome::kBench:
      ++measured;
      break;
    case Outcome::kTimeFailed:
      ++failed;
      time_failures.push_back(std::move(entry));
      break;
  }
}

}  // namespace runner
