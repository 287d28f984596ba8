// Text that only ever grows, in blocks that never move, so that the crash
// handler can read what was appended before while the coordinating thread
// appends more. Between its bytes it may hold tests' outputs, shared rather
// than copied, which a reader gets as their CDATA sections (escape.h) or as
// they stand: the JUnit document's test cases and the console reports'
// sections of output, whose outputs can be far larger than all the rest.
//
// One thread appends; any thread may read the text as it was at a `Length`
// once it has learnt that length through a release/acquire pair published
// after the appends (the crash recorder's published ending is that pair).
// Reading takes no lock and allocates nothing, so the crash handler may do
// it.
#pragma once

#include "platform/requires_cxx20.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/captured_output.h"
#include "runner/report/escape.h"

namespace runner {

class GrowingText {
 public:
  // How far the text had grown: its own bytes, and the outputs among them.
  struct Length {
    std::size_t bytes = 0;
    std::size_t outputs = 0;
    bool empty() const { return bytes == 0 && outputs == 0; }
  };

  GrowingText() = default;
  GrowingText(const GrowingText&) = delete;
  GrowingText& operator=(const GrowingText&) = delete;

  // Appends `bytes` at the end. Called by the one appending thread.
  void append(std::string_view bytes);
  // Appends a test's output, which the text then shares; it is read as its
  // CDATA sections. Called by the appending thread.
  void append_cdata(const CapturedOutput& output);
  // Appends a test's output, which the text then shares; it is read as it
  // stands. Called by the appending thread.
  void append_output(const CapturedOutput& output);
  Length length() const { return {size_, outputs_}; }
  bool empty() const { return length().empty(); }

  // Calls `out` with the pieces of the text as it was at `length`, in order,
  // each output's CDATA sections made in `buffer` (at least kCdataBufferMin
  // bytes). Async-signal-safe when `out` is.
  template <typename Out>
  void for_each_piece(Length length, std::span<char> buffer, Out&& out) const noexcept {
    const Block* block = first_;
    std::size_t block_start = 0;  // where `block` starts in the text
    std::size_t done = 0;         // the bytes of the text written so far
    const auto bytes_until = [&](std::size_t end) {
      while (done < end && block != nullptr) {
        const std::size_t in_block = done - block_start;
        const std::size_t n = std::min(end - done, kBlockSize - in_block);
        out(std::string_view(block->bytes + in_block, n));
        done += n;
        if (done - block_start == kBlockSize) {
          block = block->next.load(std::memory_order_acquire);
          block_start += kBlockSize;
        }
      }
    };
    const MarkBlock* marks = first_marks_;
    for (std::size_t i = 0; i < length.outputs && marks != nullptr; ++i) {
      const Mark& mark = marks->marks[i % kMarksPerBlock];
      bytes_until(mark.at);
      if (mark.cdata) {
        write_cdata_output(mark.output.view(), buffer, piece_out(out));
      } else if (!mark.output.empty()) {
        out(mark.output.view());
      }
      if ((i + 1) % kMarksPerBlock == 0) marks = marks->next.load(std::memory_order_acquire);
    }
    bytes_until(length.bytes);
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  struct Block {
    char bytes[kBlockSize];
    std::atomic<const Block*> next{nullptr};
  };
  // An output and the place in the bytes where it stands.
  struct Mark {
    std::size_t at = 0;
    CapturedOutput output;
    bool cdata = true;  // read as its CDATA sections, else as it stands
  };
  static constexpr std::size_t kMarksPerBlock = 256;
  struct MarkBlock {
    Mark marks[kMarksPerBlock];
    std::atomic<const MarkBlock*> next{nullptr};
  };

  void add_mark(const CapturedOutput& output, bool cdata);

  // Every block but the last is full, which is how a reader knows where each
  // ends without reading a length the appender may be changing.
  std::vector<std::unique_ptr<Block>> blocks_;
  const Block* first_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<MarkBlock>> mark_blocks_;
  const MarkBlock* first_marks_ = nullptr;
  std::size_t outputs_ = 0;
};

// Lines kept with the key they are sorted by when read, in blocks that
// never move, as GrowingText keeps bytes: the names of a results section,
// sorted only when the crash handler writes them. One thread adds; any
// thread may read the first `count` lines once it has learnt `count`
// through a release/acquire pair published after the adds. Reading takes
// no lock and allocates nothing.
class GrowingLines {
 public:
  struct Line {
    std::string_view key;  // must outlive the lines
    std::string text;
  };

  GrowingLines() = default;
  GrowingLines(const GrowingLines&) = delete;
  GrowingLines& operator=(const GrowingLines&) = delete;

  // Adds a line at the end. Called by the one adding thread.
  void add(std::string_view key, std::string text);
  std::size_t size() const { return size_; }

  // Calls `f` with each of the first `count` lines, in the order added.
  // Async-signal-safe when `f` is.
  template <typename F>
  void for_each(std::size_t count, F&& f) const noexcept {
    const Block* block = first_;
    for (std::size_t i = 0; i < count && block != nullptr; ++i) {
      f(block->lines[i % kLinesPerBlock]);
      if ((i + 1) % kLinesPerBlock == 0) block = block->next.load(std::memory_order_acquire);
    }
  }

 private:
  static constexpr std::size_t kLinesPerBlock = 256;
  struct Block {
    Line lines[kLinesPerBlock];
    std::atomic<const Block*> next{nullptr};
  };
  std::vector<std::unique_ptr<Block>> blocks_;
  const Block* first_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace runner
