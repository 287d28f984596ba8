// Text that only ever grows, in blocks that never move, so that the crash
// handler can read what was appended before while the coordinating thread
// appends more.
//
// One thread appends; any thread may read the first `length` bytes once it
// has learnt `length` through a release/acquire pair published after the
// append (the crash recorder's published ending is that pair). Reading takes
// no lock and allocates nothing, so the crash handler may do it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

class GrowingText {
 public:
  GrowingText() = default;
  GrowingText(const GrowingText&) = delete;
  GrowingText& operator=(const GrowingText&) = delete;

  // Appends `bytes` at the end. Called by the one appending thread.
  void append(std::string_view bytes);
  // The bytes appended so far.
  std::size_t size() const { return size_; }

  // Calls `out` with the pieces of the first `length` bytes, in order.
  // Async-signal-safe when `out` is.
  template <typename Out>
  void for_each_piece(std::size_t length, Out&& out) const noexcept {
    for (const Block* block = first_; block != nullptr && length != 0;
         block = block->next.load(std::memory_order_acquire)) {
      const std::size_t n = length < kBlockSize ? length : kBlockSize;
      out(std::string_view(block->bytes, n));
      length -= n;
    }
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  struct Block {
    char bytes[kBlockSize];
    std::atomic<const Block*> next{nullptr};
  };

  // Every block but the last is full, which is how a reader knows where each
  // ends without reading a length the appender may be changing.
  std::vector<std::unique_ptr<Block>> blocks_;
  const Block* first_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace runner
