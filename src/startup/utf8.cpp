// UTF-8 validation, counting and white-space recognition.
#include "startup/utf8.h"

#include <cstring>

namespace {

// Tests bytes for strict UTF-8, then counts, decodes and locates characters and recognises white
// space. Is_valid_utf8 comes first: counting, decoding and finding offsets look at lead and
// continuation bits alone, so their answers hold for valid text. Both the check and the count take
// eight bytes at a time where they can and finish the rest byte by byte. The two space tests share
// the non-ASCII set and differ in their ASCII part.
bool Is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Eight bytes at a time while they are all ASCII.
const char* Skip_ascii(const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    // The mask picks the top bit of each of the eight bytes. One set bit stops the fast loop, and
    // the byte loop below then finds which byte it was.
    if (chunk & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

}  // namespace

bool Is_valid_utf8(std::string_view bytes) {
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
    // Must come before p[1] is read. With E2 82 at the end, two bytes are left and extra is 2, so
    // the cut-off sequence is refused here.
    if (static_cast<size_t>(end - p) <= extra) return false;
    const auto second = static_cast<unsigned char>(p[1]);
    if (second < low || second > high) return false;
    for (size_t i = 2; i <= extra; ++i)
      if (!Is_continuation(static_cast<unsigned char>(p[i]))) return false;
    p += extra + 1;
  }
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
    // The shift also carries bits across byte borders, but they land in bit 0 and the mask drops
    // them. E2 82 AC gives two marks, so three bytes count as one character.
    continuations += static_cast<size_t>(__builtin_popcountll(marks));
    p += 8;
  }
  for (; p < end; ++p) continuations += Is_continuation(static_cast<unsigned char>(*p));
  return bytes.size() - continuations;
}

char32_t Decode_code_point(const char*& p) {
  const auto c = static_cast<unsigned char>(*p++);
  if (c < 0x80) return c;
  size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  // The shifted mask keeps the payload of the lead: 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes. E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
  char32_t cp = c & (0x3F >> extra);
  while (extra--) cp = (cp << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  return cp;
}

// length must be the code point count of bytes, and n at most length. The walk starts from the
// nearer end, so it passes at most about half of the characters.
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
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) ? 1 : 0;
  return Unicode_space_at(p, end);
}

// Unlike Word_space_at, this leaves out 0x1C to 0x1F: they separate words but are no white space
// around an integer.
size_t Integer_space_at(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  return Unicode_space_at(p, end);
}
