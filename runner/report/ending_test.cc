#include "runner/report/ending.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace runner {
namespace {

constexpr std::string_view kCause = "SIGBUS (bus error)";
const std::string kRunning = "the test process crashed with SIGBUS (bus error) while this test ran";
const std::string kFinished =
    "the test process crashed with SIGBUS (bus error) after this test finished, before its "
    "result was reported";

// The message placeholder's text up to the test's index: what a render
// that went wrong could leave without an index or its end.
std::string message_start() {
  const std::string zero = crash_message_placeholder(0);
  return zero.substr(0, zero.size() - 3);  // less "0@@"
}

// What an ending rendered ahead becomes at the crash, whatever the pieces
// it was given and whichever tests had finished.
TEST(Ending, PlaceholdersBecomeTheCauseAndEachTestsMessage) {
  struct Case {
    const char* label;
    std::vector<std::string> pieces;  // added one add_text each
    std::vector<bool> finished;       // by test, as the handler read it
    std::string expected;
  };
  const std::string cause = std::string(crash_cause_placeholder());
  const Case cases[] = {
      {"text alone", {"plain <text>\n"}, {}, "plain <text>\n"},
      {"the cause",
       {"by " + cause + ", " + cause},
       {},
       "by SIGBUS (bus error), SIGBUS (bus error)"},
      {"a running test's message",
       {"note: " + crash_message_placeholder(0) + "\n"},
       {false},
       "note: " + kRunning + "\n"},
      {"a finished test's message",
       {"note: " + crash_message_placeholder(0) + "\n"},
       {true},
       "note: " + kFinished + "\n"},
      {"each test by its own index, over ten",
       {"[" + crash_message_placeholder(11) + "][" + crash_message_placeholder(1) + "]"},
       {false, false, false, false, false, false, false, false, false, false, false, true},
       "[" + kFinished + "][" + kRunning + "]"},
      {"a test beyond what the handler read counts as running",
       {crash_message_placeholder(2)},
       {true},
       kRunning},
      {"placeholders side by side and across pieces",
       {cause + crash_message_placeholder(0), "|", crash_message_placeholder(1) + cause},
       {true, false},
       std::string(kCause) + kFinished + "|" + kRunning + std::string(kCause)},
      {"a message placeholder without an index stays text",
       {message_start() + "@@ and " + message_start() + "7"},
       {true},
       message_start() + "@@ and " + message_start() + "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ending ending;
    for (const std::string& piece : c.pieces) ending.add_text(piece);
    const std::unique_ptr<bool[]> finished = std::make_unique<bool[]>(c.finished.size());
    for (std::size_t i = 0; i < c.finished.size(); ++i) finished[i] = c.finished[i];
    EXPECT_EQ(ending.str(kCause, {finished.get(), c.finished.size()}), c.expected);
  }
}

}  // namespace
}  // namespace runner
