// UTF-8 checks and lossy decoding of captured bytes.
//
// Output of tests and of the product is shown as text: every ill-formed
// sequence becomes one U+FFFD per maximal ill-formed subpart, which is how the
// Unicode Standard recommends substituting, so that a stray byte never eats
// the valid text around it.
#pragma once

#include "platform/requires_cxx20.h"

#include <string>
#include <string_view>

namespace platform {

// Whether `bytes` is well-formed UTF-8 (no surrogates, no overlongs, <= U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with each maximal ill-formed subpart replaced by U+FFFD (EF BF BD).
std::string decode_utf8_lossy(std::string_view bytes);

// Decodes the code point at `bytes[pos]`, advancing `pos`. Returns -1 (and
// advances past the maximal ill-formed subpart) for an ill-formed sequence.
long next_code_point(std::string_view bytes, std::size_t& pos);

// UTF-16 code units as UTF-8. An unpaired surrogate is kept as its own
// three-byte sequence (the generalised UTF-8 called WTF-8) rather than
// replaced: the result is then not valid UTF-8, so a check for valid text
// refuses it instead of acting on a silently changed text.
std::string utf8_from_utf16(std::u16string_view units);

}  // namespace platform
