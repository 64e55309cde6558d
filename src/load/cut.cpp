// White-space masks of 64 bytes, and words counted and pieces cut by them.
#include "load/cut.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/utf8.h"

namespace {

// Marks the 64 bytes at p: bit i of space is set when byte i is ASCII
// white space, bit i of leads when it is the lead byte of some non-ASCII
// white space (U+0085 and U+00A0; U+1680; U+2000 and on; U+3000).
void Mark_bytes(const char* p, uint64_t& space, uint64_t& leads) {
  space = 0;
  leads = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; x <= limit as min(x, limit) == x, unsigned.
  const auto At_most = [](__m128i x, int limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(limit))), x);
  };
  const auto From = [](__m128i x, int first) { return _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(first))); };
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // Tab to carriage return (0x09 to 0x0D), the separators and space (0x1C to 0x20).
    const __m128i ascii = _mm_or_si128(At_most(From(x, 0x09), 4), At_most(From(x, 0x1C), 4));
    // 0xC2, and 0xE1 to 0xE3.
    const __m128i lead = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xC2))), At_most(From(x, 0xE1), 2));
    space |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(ascii))} << (16 * k);
    leads |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(lead))} << (16 * k);
  }
#else
  for (size_t i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    space |= uint64_t{Is_ascii_word_space(static_cast<unsigned char>(p[i]))} << i;
    leads |= uint64_t{c == 0xC2 || (c >= 0xE1 && c <= 0xE3)} << i;
  }
#endif
}

}  // namespace

uint64_t Space_mask(const char* block, const char* end, uint64_t& carry) {
  uint64_t space, leads;
  if (end - block >= 64) {
    Mark_bytes(block, space, leads);
  } else {
    // The last block, padded with spaces: past the end counts as white
    // space, which ends the last word.
    char padded[64];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, block, static_cast<size_t>(end - block));
    Mark_bytes(padded, space, leads);
  }
  space |= carry;
  carry = 0;
  for (; leads != 0; leads &= leads - 1) {
    const auto i = static_cast<size_t>(std::countr_zero(leads));
    const size_t size = Word_space_at(block + i, end);
    if (size == 0) continue;
    const uint64_t bits = (uint64_t{1} << size) - 1;
    space |= bits << i;
    if (i + size > 64) carry = bits >> (64 - i);
  }
  return space;
}

// Only the lead bytes of non-ASCII white space (0xC2, 0xE1 to 0xE3) need
// a closer look.
const char* Word_end(const char* p, const char* end) {
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (Is_ascii_word_space(*p)) return p;
    } else if ((c == 0xC2 || (c >= 0xE1 && c <= 0xE3)) && Word_space_at(p, end) != 0) {
      return p;
    }
  }
  return end;
}

// A word starts at each byte that is no white space where the byte before
// it is.
size_t Count_words(std::string_view text) {
  const char* end = text.data() + text.size();
  uint64_t carry = 0;
  uint64_t space_before = 1;  // the text starts as if after white space
  size_t count = 0;
  for (const char* block = text.data(); block < end; block += std::min<size_t>(64, end - block)) {
    const uint64_t space = Space_mask(block, end, carry);
    count += static_cast<size_t>(std::popcount(~space & ((space << 1) | space_before)));
    space_before = space >> 63;
  }
  return count;
}

// Each cut falls before an ASCII white-space byte: always between two
// words, as valid UTF-8 has no ASCII byte inside a character.
std::vector<std::string_view> Pieces_of(std::string_view text, size_t piece_bytes) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (text.size() - start > piece_bytes) {
    size_t cut = start + piece_bytes;
    while (cut < text.size() && !Is_ascii_word_space(static_cast<unsigned char>(text[cut]))) ++cut;
    if (cut == text.size()) break;
    pieces.push_back(text.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}
