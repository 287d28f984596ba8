// A byte sequence that grows at its end without being copied: what a child
// process printed, which may be anything from nothing to gigabytes.
//
// Its memory is a mapping of its own. On POSIX a full mapping grows by
// remapping, which moves page tables rather than bytes, and large ones use
// large pages; reading 256 MiB into it costs little more than reading it
// and throwing it away. On Windows growth allocates anew and copies, which
// doubling keeps to twice the contents at most.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

class Bytes {
 public:
  Bytes() noexcept = default;
  explicit Bytes(std::string_view bytes);
  Bytes(const Bytes& other);
  Bytes& operator=(const Bytes& other);
  Bytes(Bytes&& other) noexcept;
  Bytes& operator=(Bytes&& other) noexcept;
  ~Bytes();

  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  char operator[](std::size_t i) const noexcept { return data_[i]; }
  std::string_view view() const noexcept { return {data_, size_}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }

  // Room for appending at the end, to be filled in place and then committed:
  // sets `room` to its size (at least one byte). Throws std::bad_alloc when
  // no memory is left.
  char* space(std::size_t& room);
  // Counts the first `n` bytes of the last space() as contents.
  void commit(std::size_t n) noexcept { size_ += n; }

  void append(std::string_view bytes);
  // Appends the contents to `to` and leaves this sequence empty, giving its
  // memory back step by step as the bytes are copied, so that the two never
  // hold the whole contents at once: for a large text whose owner hands it
  // on. Throws std::bad_alloc when `to` cannot grow; nothing is lost then.
  void move_into(std::string& to);
  // Empties the sequence and gives its memory back.
  void clear() noexcept;
  // Gives back the memory beyond the contents, where that is worth a call.
  void shrink_to_fit() noexcept;

  friend bool operator==(const Bytes& a, const Bytes& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Bytes& a, std::string_view b) noexcept { return a.view() == b; }

 private:
  void reserve(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The bytes as they are, for test failure messages.
std::ostream& operator<<(std::ostream& out, const Bytes& bytes);

}  // namespace platform
