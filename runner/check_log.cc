/*
 * Turns failed non-fatal checks into one-line log entries, and a list of such entries into one
 * closing message.
 */
#include "runner/check_log.h"

#include "runner/capture.h"
#include "runner/checks.h"
#include "runner/test_context.h"

namespace runner {

void record_check_failure(const Location& where, const std::string& message) {
  TestContext* context = current_test_context();
  // fail_at throws, so the code below can rely on a non-null log.
  if (context == nullptr || context->checks == nullptr) fail_at(where, message);
  std::string file(where.file);
  const std::string position =
      file + ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
  eprint("\ncheck failed at " + position + ":\n" + message + "\n");
  const std::lock_guard<std::mutex> lock(context->checks->mutex);
  // Keeps the first line only: "a\nb" at t.cc:3:5 is stored as "t.cc:3:5: a". Without a line
  // break, find returns npos and substr keeps the whole message.
  context->checks->failures.push_back(position + ": " + message.substr(0, message.find('\n')));
}

std::optional<std::string> failed_checks_message(const std::vector<std::string>& failures) {
  if (failures.empty()) return std::nullopt;
  std::string text = failures.size() == 1 ? std::string("1 check failed:")
                                          : std::to_string(failures.size()) + " checks failed:";
  for (const std::string& line : failures) text += "\n  " + line;
  return text;
}

}  // namespace runner
