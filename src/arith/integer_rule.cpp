// Reading integers from text, with every Unicode decimal digit.
#include "arith/integer_rule.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"

namespace {
#include "arith/unicode_digits.inc"
}

int Digit_value(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') ? static_cast<int>(c - '0') : -1;
  const auto* after = std::upper_bound(std::begin(unicode_digit_zeros), std::end(unicode_digit_zeros), c);
  if (after == std::begin(unicode_digit_zeros)) return -1;
  const char32_t zero = *(after - 1);
  return c - zero < 10 ? static_cast<int>(c - zero) : -1;
}

bool Parse_integer(std::string_view text, Integer& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  // White space around the number: ASCII inline, the rest by table.
  const auto Ascii_space = [](unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      if (!Ascii_space(static_cast<unsigned char>(*p))) break;
      ++p;
      continue;
    }
    const size_t space = Integer_space_at(p, end);
    if (space == 0) break;
    p += space;
  }
  while (p < end) {
    if (static_cast<unsigned char>(end[-1]) < 0x80) {
      if (!Ascii_space(static_cast<unsigned char>(end[-1]))) break;
      --end;
      continue;
    }
    // Step back over one whole character.
    const char* q = end - 1;
    while (q > p && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
    const size_t space = Integer_space_at(q, end);
    if (space == 0 || q + space != end) break;
    end = q;
  }
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;

  // Fast path: ASCII digits only, fits in 64 bits.
  const char* start = p;
  uint64_t small = 0;
  size_t count = 0;
  bool plain = true;
  for (const char* q = p; q < end; ++q) {
    if (*q < '0' || *q > '9' || count == 18) {
      plain = false;
      break;
    }
    small = small * 10 + static_cast<uint64_t>(*q - '0');
    ++count;
  }
  if (plain) {
    const auto v = static_cast<int64_t>(small);
    out = Small_integer(negative ? -v : v);
    return true;
  }

  // Other digits and underscores: the value is kept in 64 bits while it
  // has at most 18 digits, and as a digit string beyond.
  std::string digits;
  small = 0;
  count = 0;
  bool after_digit = false, after_underscore = false;
  for (p = start; p < end;) {
    if (*p == '_') {
      if (!after_digit) return false;
      after_digit = false;
      after_underscore = true;
      ++p;
      continue;
    }
    const int value = Digit_value(Decode_code_point(p));
    if (value < 0) return false;
    if (count < 18) {
      small = small * 10 + static_cast<uint64_t>(value);
    } else {
      if (count == 18) digits = std::to_string(small);
      digits.push_back(static_cast<char>('0' + value));
    }
    ++count;
    after_digit = true;
    after_underscore = false;
  }
  if (after_underscore || count == 0) return false;
  if (count <= 18) {
    const auto v = static_cast<int64_t>(small);
    out = Small_integer(negative ? -v : v);
  } else {
    out = Integer_from_digits(digits, negative);
  }
  return true;
}
