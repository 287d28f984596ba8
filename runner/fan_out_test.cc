/*
 * Checks the order in which FanOut hands events on and what it does when a consumer fails. The
 * Journal consumers of a test append to one shared vector, so the position of an entry shows the
 * order between consumers as well as between events. every_event drives the eight events through
 * the fan-out, and the tests then compare or count the entries left in the vector.
 */
#include "runner/fan_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "runner/report/report_test_support.h"

namespace runner {
namespace {

using testing::completed;
using ::testing::ElementsAre;
using testing::make_desc;

const TestDescriptor kTest = make_desc("a_test");

// Records each event it sees, tagged with its own name, into a shared
// journal; fails the event named by `fail_on`.
class Journal : public RunEvents {
 public:
  // Keeps a reference to `journal`, so the vector must outlive this consumer; the tests declare it
  // first.
  Journal(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}

  // Empty unless a test sets it; it then matches none of the event names, and note() succeeds
  // throughout.
  std::string fail_on;

  IoStatus begin_listing() override { return note("begin_listing"); }
  IoStatus list_entry(const TestDescriptor&, std::string_view) override {
    return note("list_entry");
  }
  IoStatus end_listing(const ListTally&) override { return note("end_listing"); }
  IoStatus begin_run(std::uint64_t, std::optional<std::uint64_t>) override {
    return note("begin_run");
  }
  IoStatus test_started(const TestDescriptor&) override { return note("test_started"); }
  IoStatus test_running_long(const TestDescriptor&) override { return note("test_running_long"); }
  IoStatus test_finished(const CompletedTest& test, const RunTally& before) override {
    // Stored before note() decides on success, so the values are kept even when this event is the
    // one that fails.
    seen_passed_before = before.passed;
    seen_output = test.stdout_bytes;
    return note("test_finished");
  }
  IoStatus end_run(const RunTally&) override { return note("end_run"); }

  std::uint64_t seen_passed_before = 0;
  std::string seen_output;

 private:
  // The entry is written before the failure check, so a failing consumer still shows that it saw
  // the event.
  IoStatus note(const std::string& event) {
    journal_.push_back(name_ + " " + event);
    if (event == fail_on) return platform::Error::of_kind(platform::ErrorKind::BrokenPipe);
    return {};
  }

  std::string name_;
  std::vector<std::string>& journal_;
};

// Makes every event of a run and a listing once.
void every_event(RunEvents& events) {
  RunTally tally;
  // Differs from the 0 that seen_passed_before starts with, so a tally that never arrived would
  // show. The statuses below are dropped on purpose: the events after a failed one must still be
  // made.
  tally.passed = 3;
  (void)events.begin_listing();
  (void)events.list_entry(kTest, "test");
  (void)events.end_listing(ListTally{});
  (void)events.begin_run(1, std::nullopt);
  (void)events.test_started(kTest);
  (void)events.test_running_long(kTest);
  (void)events.test_finished(completed(kTest, Outcome::kOk, "out"), tally);
  (void)events.end_run(tally);
}

TEST(FanOut, EveryEventReachesEveryConsumerInRegistrationOrder) {
  std::vector<std::string> journal;
  Journal log("log", journal);
  Journal writer("writer", journal);
  FanOut events;
  events.add(log);
  events.add(writer);
  every_event(events);
  EXPECT_THAT(journal, ElementsAre("log begin_listing", "writer begin_listing", "log list_entry",
                                   "writer list_entry", "log end_listing", "writer end_listing",
                                   "log begin_run", "writer begin_run", "log test_started",
                                   "writer test_started", "log test_running_long",
                                   "writer test_running_long", "log test_finished",
                                   "writer test_finished", "log end_run", "writer end_run"));
  // Each consumer sees the result and the tally as they were handed in.
  EXPECT_EQ(writer.seen_passed_before, 3u);
  EXPECT_EQ(writer.seen_output, "out");
}

// The first error stops the event there: later consumers never see it, and
// it is the error the run stops with.
TEST(FanOut, StopsEachEventAtTheFirstError) {
  // These must match the names passed to note() letter by letter; a misspelt one would make no
  // event fail, and the count of 0 for the third consumer would not hold.
  const char* const events_of_a_run[] = {"begin_listing", "list_entry",   "end_listing",
                                         "begin_run",     "test_started", "test_running_long",
                                         "test_finished", "end_run"};
  for (const char* failing : events_of_a_run) {
    SCOPED_TRACE(failing);
    std::vector<std::string> journal;
    Journal first("first", journal);
    Journal second("second", journal);
    Journal third("third", journal);
    second.fail_on = failing;
    FanOut events;
    events.add(first);
    events.add(second);
    events.add(third);
    every_event(events);
    const std::string name = failing;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first " + name), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "second " + name), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "third " + name), 0);
    // 3 consumers times 8 events is 24 entries, less the one the third consumer misses: 23.
    EXPECT_EQ(journal.size(), 3 * 8 - 1u);  // every other event reached all three
  }
  std::vector<std::string> journal;
  Journal only("only", journal);
  only.fail_on = "end_run";
  FanOut events;
  events.add(only);
  const IoStatus status = events.end_run(RunTally{});
  // Ends the test here on a success, since error() is read next.
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), platform::ErrorKind::BrokenPipe);
  EXPECT_TRUE(FanOut().end_run(RunTally{}).ok());  // no consumer, no error
}

}  // namespace
}  // namespace runner
