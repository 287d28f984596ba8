// Threads: names, ids, processor count.
//
// The runner names every test's thread after the test, and failure notices
// print that name and the system's id of the thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Gives the calling thread its name: kept for current_thread_name() in full,
// and passed to the system (which may shorten it) for debuggers.
void set_current_thread_name(std::string_view name);

// The name given with set_current_thread_name(); "main" on the process's main
// thread when it has none; otherwise "<unnamed>".
std::string current_thread_name();

// The system's id of the calling thread (gettid / GetCurrentThreadId); when
// the system yields 0, a number from a process-wide counter starting at 1.
std::uint64_t current_thread_id();

// The number of processors available to the process, 0 when unknown.
unsigned available_processors();

}  // namespace platform
