#include "runner/queued_results.h"

#include <array>
#include <atomic>

namespace runner {
namespace {

// At most one result a worker waits for the coordinator, so the room of the
// capture's table of running tests is room enough here too.
std::array<std::atomic<const void*>, 1024> g_queued;

// Puts `to` in the first slot that holds `from`; false when none does. Each
// slot is looked at before it is claimed: a locked exchange on every one
// would cost each test of a run the time of a thousand of them.
bool swap_first(const void* from, const void* to) noexcept {
  for (std::atomic<const void*>& slot : g_queued) {
    const void* expected = from;
    if (slot.load(std::memory_order_relaxed) == from &&
        slot.compare_exchange_strong(expected, to)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void mark_result_queued(const void* test) noexcept {
  // Only the test's own worker marks it, so nothing marks it between the
  // look and the claim of a slot.
  if (test == nullptr || result_queued(test)) return;
  (void)swap_first(nullptr, test);
}

void unmark_result_queued(const void* test) noexcept {
  if (test != nullptr) (void)swap_first(test, nullptr);
}

bool result_queued(const void* test) noexcept {
  if (test == nullptr) return false;
  for (const std::atomic<const void*>& slot : g_queued) {
    if (slot.load() == test) return true;
  }
  return false;
}

}  // namespace runner
