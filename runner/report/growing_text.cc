/*
 * Appends bytes, marks and lines to lists of fixed-size blocks, adding a block when the last one
 * is full and never moving one. The running counters give the slot to fill, by their remainder
 * within a block. They are raised only after the slot is written, so a length covers finished
 * content.
 */
#include "runner/report/growing_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace runner {
namespace {

// Adds an empty block at the end of `blocks`, which readers walk from
// `first` by the blocks' `next` links.
template <typename Block>
Block& add_block(std::vector<std::unique_ptr<Block>>& blocks, const Block*& first) {
  auto block = std::make_unique<Block>();
  // The first block is reached through a plain pointer, so readers rely on the length published
  // after the append; later ones are linked with a release store that pairs with the readers'
  // acquire load.
  if (blocks.empty()) {
    first = block.get();
  } else {
    blocks.back()->next.store(block.get(), std::memory_order_release);
  }
  blocks.push_back(std::move(block));
  return *blocks.back();
}

}  // namespace

void GrowingText::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t used = size_ % kBlockSize;
    // With 65536 bytes held in one block, used is 0 and 1 == 1, so a second block is added. Empty
    // input never gets here and adds none.
    if (used == 0 && size_ / kBlockSize == blocks_.size()) add_block(blocks_, first_);
    Block& last = *blocks_.back();
    const std::size_t n = std::min(bytes.size(), kBlockSize - used);
    std::memcpy(last.bytes + used, bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

void GrowingText::append_cdata(const CapturedOutput& output) { add_mark(output, true); }

void GrowingText::append_output(const CapturedOutput& output) { add_mark(output, false); }

void GrowingText::add_mark(const CapturedOutput& output, bool cdata) {
  if (outputs_ % kMarksPerBlock == 0) add_block(mark_blocks_, first_marks_);
  Mark& mark = mark_blocks_.back()->marks[outputs_ % kMarksPerBlock];
  // The offset of the next byte: an output, then "<a/>", then another output gives marks at 0 and
  // 4.
  mark.at = size_;
  mark.output = output;
  mark.cdata = cdata;
  ++outputs_;
}

void GrowingLines::add(std::string_view key, std::string text) {
  if (size_ % kLinesPerBlock == 0) add_block(blocks_, first_);
  Line& line = blocks_.back()->lines[size_ % kLinesPerBlock];
  line.key = key;
  line.text = std::move(text);
  ++size_;
}

}  // namespace runner
