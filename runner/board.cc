/*
 * Moves tests through their states on the coordinator's side, keeping each slot's atomic state and
 * the in-flight list in step, and passes a listed capture buffer to a writer.
 */
#include "runner/board.h"

#include <algorithm>

namespace runner {

void Board::begin_run(std::span<const TestDescriptor> tests) {
  tests_ = tests;
  slots_ = std::make_unique<Slot[]>(tests.size());
}

void Board::start(std::size_t id) {
  slots_[id].state.store(State::kRunning);
  in_flight_.push_back(id);
}

void Board::reported(std::size_t id) {
  slots_[id].state.store(State::kReported);
  // A handful at most: the worker count.
  const auto it = std::find(in_flight_.begin(), in_flight_.end(), id);
  // Erasing in place keeps the remaining ids in start order; an id not in the list is ignored.
  if (it != in_flight_.end()) in_flight_.erase(it);
}

void Board::write_capture(std::size_t id, void (*write)(std::string_view) noexcept) const noexcept {
  if (const CaptureBuffer* buffer = slots_[id].capture.load()) buffer->write_when_free(write);
}

}  // namespace runner
