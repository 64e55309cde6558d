// UTF-8 validation, counting and white-space recognition.
#include "base/utf8.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

bool Is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Eight bytes at a time while they are all ASCII.
const char* Skip_ascii(const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    if (chunk & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

// One sequence at a time, with ASCII skipped eight bytes at a time.
bool Is_valid_utf8_by_sequence(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  for (;;) {
    p = Skip_ascii(p, end);
    if (p == end) return true;
    const auto c = static_cast<unsigned char>(*p);
    size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;        // overlong
      if (c == 0xED) high = 0x9F;       // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;        // overlong
      if (c == 0xF4) high = 0x8F;       // above U+10FFFF
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) <= extra) return false;
    const auto second = static_cast<unsigned char>(p[1]);
    if (second < low || second > high) return false;
    for (size_t i = 2; i <= extra; ++i)
      if (!Is_continuation(static_cast<unsigned char>(p[i]))) return false;
    p += extra + 1;
  }
}

#if defined(__x86_64__) || defined(__i386__)

// Thirty-two bytes at a time with AVX2. Each byte is checked together with
// the byte before it: three tables, looked up by the high nibble of the
// byte before, the low nibble of the byte before and the high nibble of
// the byte itself, give a bit for each kind of wrong pair that the nibble
// allows, and a pair is wrong when some bit is set in all three entries.
constexpr uint8_t too_short = 1 << 0;   // a lead byte and then no continuation
constexpr uint8_t too_long = 1 << 1;    // ASCII and then a continuation
constexpr uint8_t overlong_2 = 1 << 2;  // C0 or C1 and then a continuation
constexpr uint8_t overlong_3 = 1 << 3;  // E0 and then 80..9F
constexpr uint8_t surrogate = 1 << 4;   // ED and then A0..BF
constexpr uint8_t too_large = 1 << 5;   // F4..FF and then 90..BF
// F0 and then 80..8F, which is overlong, and F5..FF and then 80..8F, which
// is too large, share a bit.
constexpr uint8_t overlong_4 = 1 << 6;
// A continuation and then a continuation, which is right only as the third
// or fourth byte of a sequence; the lead byte two or three places back
// decides which.
constexpr uint8_t two_continuations = 1 << 7;

// The kinds that the byte before allows whatever its low nibble is.
constexpr uint8_t any_low = too_short | too_long | two_continuations;
constexpr uint8_t continuation = too_long | two_continuations | overlong_2;

alignas(16) constexpr uint8_t wrong_by_high_before[16] = {
    // 00..7F
    too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,
    // 80..BF
    two_continuations, two_continuations, two_continuations, two_continuations,
    too_short | overlong_2,              // C0..CF
    too_short,                           // D0..DF
    too_short | overlong_3 | surrogate,  // E0..EF
    too_short | too_large | overlong_4,  // F0..FF
};
alignas(16) constexpr uint8_t wrong_by_low_before[16] = {
    any_low | overlong_2 | overlong_3 | overlong_4,  // C0, E0, F0
    any_low | overlong_2,                            // C1
    any_low,
    any_low,
    any_low | too_large,  // F4
    // F5..FF
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4 | surrogate,  // and ED
    any_low | too_large | overlong_4,
    any_low | too_large | overlong_4,
};
alignas(16) constexpr uint8_t wrong_by_high[16] = {
    // 00..7F
    too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
    continuation | overlong_3 | overlong_4,  // 80..8F
    continuation | overlong_3 | too_large,   // 90..9F
    continuation | surrogate | too_large,    // A0..AF
    continuation | surrogate | too_large,    // B0..BF
    // C0..FF
    too_short, too_short, too_short, too_short,
};
// A block that ends in a lead byte whose sequence does not fit in it: one
// of its last three bytes is above the limit there.
alignas(32) constexpr uint8_t cut_off_limits[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF,
};

// Memory is fetched this far ahead of the checks: without that, text that
// is not in the cache is checked at half the speed or less.
constexpr ptrdiff_t read_ahead = 2048;

// A table of sixteen bytes in both halves, as the shuffles look up each
// half on its own.
__attribute__((target("avx2"))) inline __m256i Load_table(const uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

__attribute__((target("avx2"))) inline __m256i Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Nonzero bytes where the block is wrong after the block before it.
__attribute__((target("avx2"))) inline __m256i Block_errors(__m256i block, __m256i before) {
  // The second half of the block before and the first half of the block,
  // from which each byte's earlier bytes are shifted in.
  const __m256i middle = _mm256_permute2x128_si256(before, block, 0x21);
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const __m256i before_1 = _mm256_alignr_epi8(block, middle, 15);
  const __m256i high_before = _mm256_and_si256(_mm256_srli_epi16(before_1, 4), low_nibble);
  const __m256i low_before = _mm256_and_si256(before_1, low_nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(block, 4), low_nibble);
  const __m256i pair = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(Load_table(wrong_by_high_before), high_before),
                       _mm256_shuffle_epi8(Load_table(wrong_by_low_before), low_before)),
      _mm256_shuffle_epi8(Load_table(wrong_by_high), high));
  // Bit 7 where the byte must be a continuation after a continuation: two
  // places after E0..FF or three places after F0..FF. Taking 60 or 70 away
  // leaves at least 80 from exactly those.
  const __m256i before_2 = _mm256_alignr_epi8(block, middle, 14);
  const __m256i before_3 = _mm256_alignr_epi8(block, middle, 13);
  const __m256i third_or_fourth = _mm256_or_si256(_mm256_subs_epu8(before_2, _mm256_set1_epi8(0xE0 - 0x80)),
                                                  _mm256_subs_epu8(before_3, _mm256_set1_epi8(0xF0 - 0x80)));
  const __m256i must_continue = _mm256_and_si256(third_or_fourth, _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(pair, must_continue);
}

// For at least 64 bytes.
__attribute__((target("avx2"))) bool Is_valid_utf8_avx2(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  const __m256i cut_off = _mm256_load_si256(reinterpret_cast<const __m256i*>(cut_off_limits));
  __m256i before = _mm256_setzero_si256();  // the text starts as if after ASCII
  __m256i errors = _mm256_setzero_si256();
  for (; end - p >= 64; p += 64) {
    __builtin_prefetch(end - p > read_ahead ? p + read_ahead : p);
    const __m256i first = Load(p);
    const __m256i second = Load(p + 32);
    if (_mm256_movemask_epi8(_mm256_or_si256(first, second)) == 0) {
      // All ASCII, which is wrong only after a sequence that was cut off.
      errors = _mm256_or_si256(errors, _mm256_subs_epu8(before, cut_off));
    } else {
      errors = _mm256_or_si256(errors, _mm256_or_si256(Block_errors(first, before), Block_errors(second, first)));
    }
    before = second;
  }
  if (end - p >= 32) {
    const __m256i block = Load(p);
    errors = _mm256_or_si256(errors, Block_errors(block, before));
  }
  // The last 32 bytes, after the 32 before them, checked again where they
  // overlap what was checked; a sequence cut off by the end of the text
  // is wrong.
  const __m256i last = Load(end - 32);
  errors = _mm256_or_si256(errors, Block_errors(last, Load(end - 64)));
  errors = _mm256_or_si256(errors, _mm256_subs_epu8(last, cut_off));
  return _mm256_testz_si256(errors, errors) != 0;
}

#endif

}  // namespace

bool Is_valid_utf8(std::string_view bytes) {
#if defined(__x86_64__) || defined(__i386__)
  // Short text, such as most lines read from standard input, is checked
  // one sequence at a time.
  if (bytes.size() >= 64) {
    // __builtin_cpu_init makes the check right even before the static
    // constructors have run.
    static const bool has_avx2 = [] {
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0;
    }();
    if (has_avx2) return Is_valid_utf8_avx2(bytes);
  }
#endif
  return Is_valid_utf8_by_sequence(bytes);
}

size_t Count_code_points(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  size_t continuations = 0;
  while (end - p >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    // A continuation byte is 10xxxxxx: bit 7 set and bit 6 clear.
    const uint64_t marks = chunk & ~(chunk << 1) & 0x8080808080808080ULL;
    continuations += static_cast<size_t>(__builtin_popcountll(marks));
    p += 8;
  }
  for (; p < end; ++p) continuations += Is_continuation(static_cast<unsigned char>(*p));
  return bytes.size() - continuations;
}

int Sequence_at(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (p + i >= end) return -1;
    const auto next = static_cast<unsigned char>(p[i]);
    if (i == 1 ? next < low || next > high : !Is_continuation(next)) return 0;
  }
  return length;
}

char32_t Decode_code_point(const char*& p) {
  const auto c = static_cast<unsigned char>(*p++);
  if (c < 0x80) return c;
  size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  while (extra--) cp = (cp << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  return cp;
}

size_t Offset_of_code_point(std::string_view bytes, size_t length, size_t n) {
  if (length == bytes.size()) return n;  // ASCII: one byte a character
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  if (n <= length / 2) {
    const char* p = begin;
    for (; n > 0; --n) {
      ++p;
      while (p < end && Is_continuation(static_cast<unsigned char>(*p))) ++p;
    }
    return static_cast<size_t>(p - begin);
  }
  const char* p = end;
  for (size_t back = length - n; back > 0; --back) {
    --p;
    while (p > begin && Is_continuation(static_cast<unsigned char>(*p))) --p;
  }
  return static_cast<size_t>(p - begin);
}

namespace {

// The non-ASCII white space, all of which is two or three bytes long.
size_t Unicode_space_at(const char* p, const char* end) {
  const auto b0 = static_cast<unsigned char>(p[0]);
  const size_t left = static_cast<size_t>(end - p);
  if (b0 == 0xC2) {
    if (left < 2) return 0;
    const auto b1 = static_cast<unsigned char>(p[1]);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  }
  if (left < 3 || (b0 != 0xE1 && b0 != 0xE2 && b0 != 0xE3)) return 0;
  const auto b1 = static_cast<unsigned char>(p[1]);
  const auto b2 = static_cast<unsigned char>(p[2]);
  if (b0 == 0xE1) return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;  // U+1680
  if (b0 == 0xE3) return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;  // U+3000
  if (b1 == 0x80) {
    // U+2000..U+200A, U+2028, U+2029, U+202F
    return (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0;
  }
  return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
}

}  // namespace

size_t Word_space_at(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return Is_ascii_word_space(c) ? 1 : 0;
  return Unicode_space_at(p, end);
}

size_t Integer_space_at(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return Is_ascii_integer_space(c) ? 1 : 0;
  return Unicode_space_at(p, end);
}

void Append_code_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
