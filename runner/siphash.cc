/*
 * Hashes a byte string to 64 bits under a 128-bit key. The key seeds four state words, full 8-byte
 * blocks are absorbed in order, and one closing block carries the leftover bytes and the length.
 * The final rounds then mix the state before its words are folded into one. Arithmetic is unsigned
 * and wraps at 64 bits.
 */
#include "runner/siphash.h"

#include <cstddef>

namespace runner {
namespace {

// `b` must stay within 1..63, since shifting a 64-bit value by 64 is undefined.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// Reads up to 8 bytes of `bytes` from `pos` as a little-endian number.
std::uint64_t load_le(std::string_view bytes, std::size_t pos, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Without the unsigned char cast, a byte of 0x80 or more would sign-extend where char is
    // signed and fill the higher bytes with ones.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
  }
  return value;
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void absorb(std::uint64_t m, int c_rounds) {
    v3 ^= m;
    for (int i = 0; i < c_rounds; ++i) round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t siphash(int c_rounds, int d_rounds, const SipKey& key, std::string_view bytes) {
  State s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
          key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  // For 19 bytes `full` is 16, which leaves 3 for the last block. For 16 bytes nothing is left and
  // the last block holds only the length.
  const std::size_t full = bytes.size() - bytes.size() % 8;
  for (std::size_t pos = 0; pos < full; pos += 8) s.absorb(load_le(bytes, pos, 8), c_rounds);
  // The last block holds the remaining bytes and the length's low byte on top.
  const std::uint64_t last =
      load_le(bytes, full, bytes.size() - full) | (static_cast<std::uint64_t>(bytes.size()) << 56);
  s.absorb(last, c_rounds);
  s.v2 ^= 0xff;
  for (int i = 0; i < d_rounds; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace runner
