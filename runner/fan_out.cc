/*
 * Turns each run event into one call of each(), with a lambda that repeats the same call on a
 * single consumer.
 */
#include "runner/fan_out.h"

namespace runner {

IoStatus FanOut::begin_listing() {
  return each([](RunEvents& c) { return c.begin_listing(); });
}

IoStatus FanOut::list_entry(const TestDescriptor& desc, std::string_view kind_word) {
  // Capturing by reference is enough: each() runs the lambda before it returns and keeps no copy.
  return each([&](RunEvents& c) { return c.list_entry(desc, kind_word); });
}

IoStatus FanOut::end_listing(const ListTally& tally) {
  return each([&](RunEvents& c) { return c.end_listing(tally); });
}

IoStatus FanOut::begin_run(std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  return each([&](RunEvents& c) { return c.begin_run(test_count, shuffle_seed); });
}

IoStatus FanOut::test_started(const TestDescriptor& desc) {
  return each([&](RunEvents& c) { return c.test_started(desc); });
}

IoStatus FanOut::test_running_long(const TestDescriptor& desc) {
  return each([&](RunEvents& c) { return c.test_running_long(desc); });
}

IoStatus FanOut::test_retried(const CompletedTest& attempt) {
  return each([&](RunEvents& c) { return c.test_retried(attempt); });
}

IoStatus FanOut::test_finished(const CompletedTest& test, const RunTally& before) {
  return each([&](RunEvents& c) { return c.test_finished(test, before); });
}

IoStatus FanOut::end_run(const RunTally& tally) {
  // No earlier failure is remembered: this starts with the first consumer again, so stopping after
  // an error is up to the caller.
  return each([&](RunEvents& c) { return c.end_run(tally); });
}

}  // namespace runner
