// Tests that finished on their worker thread and whose result the
// coordinator has not reported yet.
//
// A worker sends its test's result down a channel; the coordinator reports
// it when it gets to it. A crash of the process in between (another test's
// fault) loses the result, but it is not the finished test's crash, and the
// crash recorder must not say the test was running. The worker marks its
// test here just before it sends the result, the coordinator takes the mark
// off once it has reported it, and the crash handler reads the marks. A
// fixed table of atomics, so that a signal handler can read it: no lock, no
// allocation. Tests are known by their name's characters' address, the same
// in every copy of the descriptor, as in the capture's table of running
// tests (capture.h).
#pragma once

namespace runner {

// Marks `test`'s result as sent and not yet reported. Called on the test's
// worker thread (on the coordinator for an ignored test, whose result it
// sends itself); marking a test twice keeps one mark. A test beyond the
// table's room (far more than any worker count) stays unmarked: a crash then
// counts it as running, as it did before it finished.
void mark_result_queued(const void* test) noexcept;

// Takes the mark off: the coordinator after reporting the result, and
// before it starts the test (a run abandoned by fail fast or an interrupt
// leaves the marks of the results it never reported).
void unmark_result_queued(const void* test) noexcept;

// Whether `test` is marked. Async-signal-safe.
bool result_queued(const void* test) noexcept;

}  // namespace runner
