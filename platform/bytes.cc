// The portable part of bytes.h: how much to map and when. The platform .inc
// provides, inside this file's anonymous namespace:
//
//   char* map_region(std::size_t size);              nullptr when refused
//   char* remap_region(char*, std::size_t old_size,
//                      std::size_t new_size);        grown without copying a
//                                                    byte; nullptr when the
//                                                    system cannot, the old
//                                                    region kept then
//   std::size_t shrink_region(char*, std::size_t old_size,
//                             std::size_t new_size); the size it now has
//   void unmap_region(char*, std::size_t size);
//   void release_pages(char*, std::size_t size);     the memory of whole pages
//                                                    given back, the range kept
//                                                    for unmap_region
//   std::size_t page_size();
#include "platform/bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#if defined(_WIN32)
#include "platform/bytes_win32.inc"
#else
#include "platform/bytes_posix.inc"
#endif

namespace platform {
namespace {

// The usual child prints a few hundred bytes; one pipe read rarely brings
// more than this.
constexpr std::size_t kFirstRegion = 16 << 10;
// Less unused room than this is not worth a call to give back.
constexpr std::size_t kWorthShrinking = 1 << 20;
// move_into() copies this much between two give-backs: what the source and
// the destination hold twice at any moment.
constexpr std::size_t kHandOverStep = 4 << 20;

std::size_t round_up_to_page(std::size_t n) {
  const std::size_t page = page_size();
  return (n + page - 1) / page * page;
}

// A larger region with the first `used` bytes of the old one, which is gone
// then; nullptr when no memory is left, the old region kept.
char* grow_region(char* data, std::size_t used, std::size_t old_size, std::size_t new_size) {
  if (char* moved = remap_region(data, old_size, new_size)) return moved;
  char* grown = map_region(new_size);
  if (!grown) return nullptr;
  std::memcpy(grown, data, used);
  unmap_region(data, old_size);
  return grown;
}

}  // namespace

Bytes::Bytes(std::string_view bytes) { append(bytes); }

Bytes::Bytes(const Bytes& other) { append(other.view()); }

Bytes& Bytes::operator=(const Bytes& other) {
  if (this != &other) {
    Bytes copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Bytes::Bytes(Bytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Bytes& Bytes::operator=(Bytes&& other) noexcept {
  if (this != &other) {
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Bytes::~Bytes() { clear(); }

char* Bytes::space(std::size_t& room) {
  if (size_ == capacity_) reserve(capacity_ + 1);
  room = capacity_ - size_;
  return data_ + size_;
}

void Bytes::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (capacity_ - size_ < bytes.size()) reserve(size_ + bytes.size());
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void Bytes::move_into(std::string& to) {
  to.reserve(to.size() + size_);
  std::size_t released = 0;
  for (std::size_t done = 0; done < size_;) {
    const std::size_t n = std::min(kHandOverStep, size_ - done);
    to.append(data_ + done, n);
    done += n;
    // Whole pages only: the last one may still hold bytes to copy.
    const std::size_t copied_pages = done / page_size() * page_size();
    release_pages(data_ + released, copied_pages - released);
    released = copied_pages;
  }
  clear();
}

void Bytes::clear() noexcept {
  if (data_) unmap_region(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void Bytes::shrink_to_fit() noexcept {
  if (size_ == 0) {
    clear();
    return;
  }
  const std::size_t needed = round_up_to_page(size_);
  if (capacity_ - needed >= kWorthShrinking) capacity_ = shrink_region(data_, capacity_, needed);
}

// Doubles at least, so that appending N bytes in small steps moves or maps
// memory only log N times.
void Bytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::size_t wanted = capacity_ == 0 ? kFirstRegion : capacity_;
  while (wanted < capacity) {
    if (wanted > SIZE_MAX / 2) throw std::bad_alloc();
    wanted *= 2;
  }
  wanted = round_up_to_page(wanted);
  char* grown = data_ ? grow_region(data_, size_, capacity_, wanted) : map_region(wanted);
  if (!grown) throw std::bad_alloc();
  data_ = grown;
  capacity_ = wanted;
}

std::ostream& operator<<(std::ostream& out, const Bytes& bytes) { return out << bytes.view(); }

}  // namespace platform
