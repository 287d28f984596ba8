#include "runner/queued_results.h"

#include <array>
#include <atomic>

namespace runner {
namespace {

// At most one result a worker waits for the coordinator, so the room of the
// capture's table of running tests is room enough here too.
std::array<std::atomic<const void*>, 1024> g_queued;

}  // namespace

void mark_result_queued(const void* test) noexcept {
  // Only the test's own worker marks it, so nothing marks it between the
  // look and the claim of a slot.
  if (test == nullptr || result_queued(test)) return;
  for (std::atomic<const void*>& slot : g_queued) {
    const void* empty = nullptr;
    if (slot.load(std::memory_order_relaxed) == nullptr &&
        slot.compare_exchange_strong(empty, test)) {
      return;
    }
  }
}

void unmark_result_queued(const void* test) noexcept {
  if (test == nullptr) return;
  // Looked at before it is claimed: a locked exchange on each of the slots
  // would cost every test of a run the time of a thousand of them.
  for (std::atomic<const void*>& slot : g_queued) {
    const void* expected = test;
    if (slot.load(std::memory_order_relaxed) == test &&
        slot.compare_exchange_strong(expected, nullptr)) {
      return;
    }
  }
}

bool result_queued(const void* test) noexcept {
  if (test == nullptr) return false;
  for (const std::atomic<const void*>& slot : g_queued) {
    if (slot.load() == test) return true;
  }
  return false;
}

}  // namespace runner
