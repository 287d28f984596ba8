/*
 * Checks and repairs UTF-8 and encodes UTF-16 as UTF-8. Validation and lossy decoding run the same
 * loop: ascii_run skips plain text, then next_code_point judges one sequence and moves the
 * position past it, so both agree on what is ill-formed. The UTF-16 direction is separate: it
 * joins surrogate pairs and writes through append_code_point. No state is kept between calls.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// The length of the run of ASCII bytes at `bytes[pos]`, eight at a time:
// test output is mostly ASCII, and may run to gigabytes.
std::size_t ascii_run(std::string_view bytes, std::size_t pos) {
  const std::size_t start = pos;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (pos + 8 <= bytes.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + pos, sizeof word);
    // This asks only whether some byte has its top bit set, so byte order does not matter. The
    // byte loop below then finds which one, and also covers a tail shorter than eight bytes.
    if ((word & kHighBits) != 0) break;
    pos += 8;
  }
  while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
  return pos - start;
}

}  // namespace

// `pos` must be below bytes.size(), as the lead byte is read unchecked. Every path advances `pos`
// by at least one, which is what ends the callers' loops.
long next_code_point(std::string_view bytes, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  long cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // no overlongs
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // no overlongs
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;  // a lone continuation byte or C0, C1, F5..FF
    return -1;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= bytes.size()) {
      pos = i;
      return -1;
    }
    const unsigned char b = byte(i);
    // Only the second byte can have a narrowed range. ED A0 80 fails at A0, so ED is a subpart by
    // itself, and A0 and 80 then fail as lone bytes: three replacements.
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      pos = i;  // the maximal subpart ends before the offending byte
      return -1;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    pos += ascii_run(bytes, pos);
    // U+0000 decodes to 0 and is valid, so only a negative result means ill-formed.
    if (pos < bytes.size() && next_code_point(bytes, pos) < 0) return false;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t ascii = ascii_run(bytes, pos);
    out.append(bytes.substr(pos, ascii));
    pos += ascii;
    // The ASCII run may have reached the end, where next_code_point has no byte to read.
    if (pos == bytes.size()) break;
    const std::size_t start = pos;
    if (next_code_point(bytes, pos) < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(start, pos - start));
    }
  }
  return out;
}

namespace {

// Surrogates are not refused here: 0xD800 takes the three-byte branch and becomes ED A0 80, which
// utf8_from_utf16 relies on for unpaired ones.
void append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string utf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (is_high_surrogate(u) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t pair = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      append_code_point(out, pair);
      ++i;
    } else {
      append_code_point(out, u);  // an unpaired surrogate included
    }
  }
  return out;
}

}  // namespace platform
