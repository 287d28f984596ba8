/*
 * Carries the first interrupt from the watcher's thread to the coordinator, with one mutex
 * guarding the record, the wake-up call and the closed flag.
 */
#include "runner/interruption.h"

#include <cstdio>

#include "platform/interrupt.h"

namespace runner {

void Interruption::interrupt(int interrupt) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) {
    // end_process_by() does not return, so a lock still held would block other callers until the
    // process is gone.
    lock.unlock();
    end_process_by(interrupt);
  }
  // The first interrupt wins: a SIGTERM after a SIGINT changes nothing and wakes nobody again.
  if (interrupt_) return;
  interrupt_ = interrupt;
  if (wake_) wake_();
}

std::optional<int> Interruption::recorded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return interrupt_;
}

void Interruption::wake_with(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
  // Catches an interrupt that came before there was anything to wake.
  if (interrupt_ && wake_) wake_();
}

Interruption& watched_interruption() {
  static Interruption* const interruption = [] {
    auto* created = new Interruption;
    // Without the watcher the signals stay as they were: an interrupt then
    // ends the run the system's way, which is all that can be done.
    (void)platform::watch_interrupts([created](int interrupt) { created->interrupt(interrupt); });
    return created;
  }();
  return *interruption;
}

std::optional<int> close_watched_interruption() {
  const std::optional<int> recorded = watched_interruption().close();
  return recorded ? recorded : platform::interrupt_taken();
}

std::string interrupted_run_message(int interrupt) {
  return "the run was interrupted by " + platform::describe_interrupt(interrupt);
}

std::string interrupted_test_message(int interrupt) {
  return interrupted_run_message(interrupt) + " while this test ran";
}

void end_process_by(int interrupt) {
  std::fflush(nullptr);
  platform::end_by_interrupt(interrupt);
}

std::optional<int> Interruption::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set under the same lock as the read, so an interrupt is either returned here or sees the flag.
  closed_ = true;
  return interrupt_;
}

}  // namespace runner
