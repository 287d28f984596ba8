#include "runner/report/kept_section.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "runner/report/memory_sink.h"
#include "runner/report/report_helpers.h"

namespace runner {
namespace {

constexpr std::string_view kCause = "SIGBUS (bus error)";

std::string written(const std::vector<RunTally::Entry>& entries, std::string_view title) {
  MemorySink sink;
  (void)write_results_section(sink, entries, title);
  return sink.text();
}

std::string kept(KeptSection& section, const std::vector<RunTally::Entry>& entries,
                 std::size_t for_now = 0) {
  Ending ending;
  section.add_to(ending, entries, for_now);
  return ending.str(kCause);
}

class KeptSectionTest : public ::testing::Test {
 protected:
  RunTally::Entry entry(std::string name, std::string output = "",
                        std::optional<std::string> message = std::nullopt) {
    TestDescriptor& desc = descs_.emplace_back();
    desc.name = names_.emplace_back(std::move(name));
    return RunTally::Entry{&desc, CapturedOutput(std::move(output)), std::move(message)};
  }

 private:
  std::deque<std::string> names_;
  std::deque<TestDescriptor> descs_;
};

// Entry by entry, as a run's failures come, the kept section writes what
// the section written whole writes: blocks in order (the first after a
// blank line), outputs decoded, names sorted by bytes and shown escaped.
TEST_F(KeptSectionTest, WritesWhatTheWholeSectionWritesAsEntriesCome) {
  const std::vector<RunTally::Entry> all = {
      entry("zeta", "printed\n"),
      entry("alpha"),
      entry("Beta", "bad \xFF byte", "it went wrong"),
      entry("tab\there", "", "only a note"),
      entry("\xC3\xA9t\xC3\xA9", "accent\n"),
      entry("alpha2"),
  };
  KeptSection section("failures");
  for (std::size_t n = 0; n <= all.size(); ++n) {
    const std::vector<RunTally::Entry> entries(all.begin(), all.begin() + n);
    EXPECT_EQ(kept(section, entries), written(entries, "failures")) << n << " entries";
  }
}

// The crashed tests' entries come last and are rendered for one ending
// alone: their messages stay placeholders until the crash, and their names
// sort in among the kept ones. A first block among them opens with the
// blank line when no kept entry had a block.
TEST_F(KeptSectionTest, EntriesForOneEndingAloneSortInAndAreNotKept) {
  const std::string placeholder = crash_message_placeholder(0);
  const std::string message =
      "the test process crashed with SIGBUS (bus error) while this test ran";
  const RunTally::Entry quiet = entry("m_quiet");
  const RunTally::Entry loud = entry("z_loud", "out\n");
  const RunTally::Entry crashed = entry("b_crashed", "partial", placeholder);
  KeptSection section("failures");
  for (const bool loud_first : {false, true}) {
    SCOPED_TRACE(loud_first);
    std::vector<RunTally::Entry> entries = {quiet};
    if (loud_first) entries.push_back(loud);
    std::vector<RunTally::Entry> expected = entries;
    expected.push_back(entry("b_crashed", "partial", message));
    entries.push_back(crashed);
    EXPECT_EQ(kept(section, entries, 1), written(expected, "failures"));
  }
  // Without the crashed entry the section is as kept, the crashed one gone.
  EXPECT_EQ(kept(section, {quiet, loud}), written({quiet, loud}, "failures"));
}

// An ending rendered before still writes what it wrote while more entries
// are kept, and a tally that does not go on from the kept entries (another
// run's) makes the section again.
TEST_F(KeptSectionTest, EarlierEndingsStayAndAnotherTallyStartsOver) {
  const std::vector<RunTally::Entry> first = {entry("b", "one\n"), entry("a")};
  KeptSection section("successes");
  Ending early;
  section.add_to(early, first);
  std::vector<RunTally::Entry> more = first;
  for (int i = 0; i < 600; ++i) more.push_back(entry("n" + std::to_string(i), "x\n"));
  EXPECT_EQ(kept(section, more), written(more, "successes"));
  EXPECT_EQ(early.str(kCause), written(first, "successes"));

  const std::vector<RunTally::Entry> other = {entry("c", "three\n"), entry("b", "two\n"),
                                              entry("d")};
  EXPECT_EQ(kept(section, other), written(other, "successes"));
  EXPECT_EQ(early.str(kCause), written(first, "successes"));
}

}  // namespace
}  // namespace runner
