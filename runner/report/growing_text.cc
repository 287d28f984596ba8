#include "runner/report/growing_text.h"

#include <algorithm>
#include <cstring>

namespace runner {

void GrowingText::append(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t used = size_ % kBlockSize;
    if (used == 0 && size_ / kBlockSize == blocks_.size()) {
      auto block = std::make_unique<Block>();
      if (blocks_.empty()) {
        first_ = block.get();
      } else {
        blocks_.back()->next.store(block.get(), std::memory_order_release);
      }
      blocks_.push_back(std::move(block));
    }
    Block& last = *blocks_.back();
    const std::size_t n = std::min(bytes.size(), kBlockSize - used);
    std::memcpy(last.bytes + used, bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

void GrowingText::append_cdata(const CapturedOutput& output) {
  if (outputs_ % kMarksPerBlock == 0) {
    auto block = std::make_unique<MarkBlock>();
    if (mark_blocks_.empty()) {
      first_marks_ = block.get();
    } else {
      mark_blocks_.back()->next.store(block.get(), std::memory_order_release);
    }
    mark_blocks_.push_back(std::move(block));
  }
  Mark& mark = mark_blocks_.back()->marks[outputs_ % kMarksPerBlock];
  mark.at = size_;
  mark.output = output;
  ++outputs_;
}

}  // namespace runner
