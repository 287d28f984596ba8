/*
 * Turns the start and end of each test into JSON events and gathers them in memory until the run
 * ends. test_started gives a test a track and an in-flight entry; test_retried and test_finished
 * look that entry up by descriptor address and append its slice. begin_run must come first, since
 * it sets the zero point of every timestamp. end_run and render_crash_ending put the same head and
 * closing event around the gathered text, and the latter adds the tests still in flight without
 * changing any state.
 */
#include "runner/report/trace_file.h"

#include <algorithm>
#include <array>

#include "runner/report/escape.h"

namespace runner {
namespace {

constexpr std::string_view kHead = "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n";
// The last event, so that every other one can end with a comma.
constexpr std::string_view kProcessName =
    "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"tid\":1,\"args\":{\"name\":\"test run\"}}";
constexpr std::string_view kTail = "]}\n";

std::string_view outcome_word(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::kOk:
      return "ok";
    case Outcome::kFailed:
    case Outcome::kFailedMsg:
      return "failed";
    case Outcome::kIgnored:
      return "ignored";
    case Outcome::kBench:
      return "bench";
    case Outcome::kTimeFailed:
      return "failed (time limit exceeded)";
  }
  // Reached only by a value outside the enumerators, which all have a case above.
  return "failed";
}

// Tracks count from 0 but thread ids from 1, so track 0 becomes tid 1, "worker 1"; slice adds the
// same 1.
std::string track_name(std::size_t track) {
  return "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":" + std::to_string(track + 1) +
         ",\"args\":{\"name\":\"worker " + std::to_string(track + 1) + "\"}},\n";
}

}  // namespace

platform::Result<std::unique_ptr<TraceFile>> TraceFile::create(
    const std::string& path, std::function<Clock::time_point()> now) {
  auto file = platform::ReportFile::create(path);
  if (!file) return file.error();
  return std::unique_ptr<TraceFile>(new TraceFile(std::move(*file), std::move(now)));
}

TraceFile::TraceFile(std::unique_ptr<platform::ReportFile> file,
                     std::function<Clock::time_point()> now)
    : file_(std::move(file)), now_(std::move(now)) {}

std::int64_t TraceFile::micros(Clock::time_point at) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count();
}

// The duration is the difference of two truncated times, not a truncated difference, so that
// slices that touch in time also touch in the file. A start at 1.9 us and an end at 3.1 us give ts
// 1 and dur 2, and an attempt that starts at that end has ts 3. A clock that steps back gives dur
// 0, not a negative one.
std::string TraceFile::slice(const InFlight& flight, Clock::time_point end, const Outcome& outcome,
                             std::uint64_t attempt) const {
  std::string text = "{\"name\":\"";
  append_json_escaped(text, flight.desc->name);
  text +=
      "\",\"cat\":\"test\",\"ph\":\"X\",\"ts\":" + std::to_string(micros(flight.start)) +
      ",\"dur\":" + std::to_string(std::max<std::int64_t>(micros(end) - micros(flight.start), 0)) +
      ",\"pid\":1,\"tid\":" + std::to_string(flight.track + 1) + ",\"args\":{\"outcome\":\"";
  text += outcome_word(outcome);
  text += '"';
  if (outcome.kind == Outcome::kFailedMsg || outcome.kind == Outcome::kBench) {
    text += outcome.kind == Outcome::kBench ? ",\"summary\":\"" : ",\"message\":\"";
    append_json_escaped(text, outcome.message);
    text += '"';
  }
  if (attempt != 0) text += ",\"attempt\":" + std::to_string(attempt);
  text += "}}";
  return text;
}

IoStatus TraceFile::begin_run(std::uint64_t /*test_count*/,
                              std::optional<std::uint64_t> /*shuffle_seed*/) {
  start_ = now_();
  return {};
}

IoStatus TraceFile::test_started(const TestDescriptor& desc) {
  const auto free = std::find(track_busy_.begin(), track_busy_.end(), false);
  // Taken before the push_back below, which may invalidate the iterator. With no free track the
  // index equals the old size, which is the place the new track gets.
  const auto track = static_cast<std::size_t>(free - track_busy_.begin());
  if (free == track_busy_.end()) {
    track_busy_.push_back(true);
    events_.append(track_name(track));
  } else {
    *free = true;
  }
  // Keeps the descriptor's address, so the later events must carry the same descriptor object, not
  // an equal copy.
  in_flight_.push_back({&desc, track, now_()});
  return {};
}

std::vector<TraceFile::InFlight>::iterator TraceFile::find(const TestDescriptor* desc) {
  return std::find_if(in_flight_.begin(), in_flight_.end(),
                      [&](const InFlight& flight) { return flight.desc == desc; });
}

IoStatus TraceFile::test_retried(const CompletedTest& attempt) {
  const auto it = find(attempt.desc);
  if (it == in_flight_.end()) return {};
  // One reading of the clock ends this attempt and starts the next, so no gap or overlap shows
  // between them.
  const Clock::time_point now = now_();
  events_.append(slice(*it, now, attempt.outcome, attempt.attempt()) + ",\n");
  it->start = now;
  return {};
}

IoStatus TraceFile::test_finished(const CompletedTest& test, const RunTally& /*before*/) {
  const auto it = find(test.desc);
  if (it == in_flight_.end()) return {};  // a result with no start has no place on a track
  // A test that passed or failed at its first attempt gets 0, which leaves the number out; after
  // one failed attempt the final result is number 2.
  const std::uint64_t attempt = test.failed_attempts.empty() ? 0 : test.attempt();
  events_.append(slice(*it, now_(), test.outcome, attempt) + ",\n");
  // The track is freed through the entry, so this has to come before the erase that removes it.
  track_busy_[it->track] = false;
  in_flight_.erase(it);
  return {};
}

IoStatus TraceFile::end_run(const RunTally& /*tally*/) {
  std::string text(kHead);
  std::array<char, kCdataBufferMin> buffer{};
  events_.for_each_piece(events_.length(), buffer, [&](std::string_view piece) { text += piece; });
  text += kProcessName;
  text += kTail;
  // A failed write returns before the commit, so an incomplete document is not renamed to the
  // path.
  if (auto s = file_->write_all(text); !s) return s;
  return file_->commit();
}

void TraceFile::render_crash_ending(std::span<const CompletedTest> crashed,
                                    const RunTally& /*tally*/, Ending& ending) const {
  ending.add_text(kHead);
  ending.add_shared(events_, events_.length());
  const Clock::time_point now = now_();
  std::string rest;
  for (const CompletedTest& test : crashed) {
    const auto it = std::find_if(in_flight_.begin(), in_flight_.end(),
                                 [&](const InFlight& flight) { return flight.desc == test.desc; });
    if (it == in_flight_.end()) continue;
    rest += slice(*it, now, test.outcome) + ",\n";
  }
  // The crash itself, as a mark across the whole timeline.
  rest += "{\"name\":\"crash: ";
  // The cause is unknown while this is rendered; a placeholder stands here until the ending is
  // written out.
  rest += crash_cause_placeholder();
  rest += "\",\"cat\":\"run\",\"ph\":\"i\",\"s\":\"g\",\"ts\":" + std::to_string(micros(now)) +
          ",\"pid\":1,\"tid\":1},\n";
  rest += kProcessName;
  rest += kTail;
  ending.add_text(rest);
}

}  // namespace runner
