// SipHash, the keyed hash the runner uses to shuffle the test order.
//
// The shuffle must give the same order for the same seed and names on every
// platform and in every build, so it cannot use std::hash: it uses SipHash
// with a fixed key. The rounds are parameters so that the code can be checked
// against the published SipHash-2-4 vectors and then used as SipHash-1-3.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstdint>
#include <string_view>

namespace runner {

// A 128-bit key as two little-endian 64-bit halves (k0 holds key bytes 0..7).
struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// The 64-bit SipHash-c-d of `bytes` under `key`, with `c_rounds` compression
// rounds per 8-byte block and `d_rounds` finalization rounds. Never fails.
std::uint64_t siphash(int c_rounds, int d_rounds, const SipKey& key, std::string_view bytes);

// SipHash-1-3, the variant the shuffle uses.
inline std::uint64_t siphash13(const SipKey& key, std::string_view bytes) {
  return siphash(1, 3, key, bytes);
}

// SipHash-2-4, the variant of the published reference vectors.
inline std::uint64_t siphash24(const SipKey& key, std::string_view bytes) {
  return siphash(2, 4, key, bytes);
}

}  // namespace runner
