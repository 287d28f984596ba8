/*
 * Counts a finished test and, except for benchmarks, files its output in the list for its outcome,
 * moving the bytes out of the by-value parameter.
 */
#include <utility>

#include "runner/report/writer.h"

namespace runner {

void RunTally::add(CompletedTest test) {
  switch (test.outcome.kind) {
    case Outcome::kOk:
      ++passed;
      successes.emplace_back(test.desc, std::move(test.stdout_bytes));
      break;
    case Outcome::kFailed:
      ++failed;
      failures.emplace_back(test.desc, std::move(test.stdout_bytes));
      break;
    case Outcome::kFailedMsg:
      ++failed;
      // The note is joined to the output here, so the section writer sees one text and no separate
      // message.
      failures.emplace_back(test.desc,
                            std::move(test.stdout_bytes) + "note: " + test.outcome.message);
      break;
    case Outcome::kIgnored:
      ++ignored;
      ignores.emplace_back(test.desc, std::move(test.stdout_bytes));
      break;
    case Outcome::kBench:
      ++measured;
      break;
    case Outcome::kTimeFailed:
      ++failed;
      time_failures.emplace_back(test.desc, std::move(test.stdout_bytes));
      break;
  }
}

}  // namespace runner
