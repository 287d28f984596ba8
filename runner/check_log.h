// The failed non-fatal checks of the running test (RUNNER_EXPECT and its
// family): each is written into the test's output as it fails, and the test
// goes on; when it returns, the runner fails it once with a message that
// lists them all.
#pragma once

#include "platform/requires_cxx20.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner/notice.h"

namespace runner {

// What a test's checks recorded; shared by the test's helper threads.
struct CheckLog {
  std::mutex mutex;
  // One line per failed check: "file:line:col: " and its message's first line.
  std::vector<std::string> failures;
};

// Records a failed non-fatal check at `where` on the running test: writes
// "check failed at FILE:LINE:COL:", the message and a line break to the
// test's output, and adds it to the test's CheckLog. Outside a test (no
// CheckLog) the check fails as a fatal one would (fail_at). Thread-safe.
void record_check_failure(const Location& where, const std::string& message);

// The failure message of a test whose non-fatal checks failed: "1 check
// failed:" or "N checks failed:", then each check's line indented by two
// blanks; none when no check failed.
std::optional<std::string> failed_checks_message(const std::vector<std::string>& failures);

}  // namespace runner
