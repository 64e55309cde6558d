// Reading integers from text, with every Unicode decimal digit.
#include "arith/integer_rule.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/limits.h"
#include "base/utf8.h"

namespace {
#include "arith/unicode_digits.inc"
}

static_assert(max_eager_digits <= 19, "a value read at once fits in 64 bits");

int Digit_value(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') ? static_cast<int>(c - '0') : -1;
  const auto* after = std::upper_bound(std::begin(unicode_digit_zeros), std::end(unicode_digit_zeros), c);
  if (after == std::begin(unicode_digit_zeros)) return -1;
  const char32_t zero = *(after - 1);
  return c - zero < 10 ? static_cast<int>(c - zero) : -1;
}

namespace {

// Moves p and end past the white space around a number: ASCII inline, the
// rest by table.
[[gnu::always_inline]] inline void Trim_integer_space(const char*& p, const char*& end) {
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      if (!Is_ascii_integer_space(static_cast<unsigned char>(*p))) break;
      ++p;
      continue;
    }
    const size_t space = Integer_space_at(p, end);
    if (space == 0) break;
    p += space;
  }
  while (p < end) {
    if (static_cast<unsigned char>(end[-1]) < 0x80) {
      if (!Is_ascii_integer_space(static_cast<unsigned char>(end[-1]))) break;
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
}

// The number of out (its sign already read) when it is other digits than
// plain ASCII ones, or has underscores: the magnitude is kept in 64 bits
// while it fits, and only the digits are counted beyond. False when it is
// no number.
bool Read_any_digits(Integer_reading& out) {
  const char* p = out.number.data();
  const char* const end = p + out.number.size();
  uint64_t magnitude = 0;
  uint64_t digits = 0;
  bool overflow = false;
  bool after_digit = false, after_underscore = false;
  while (p < end) {
    // Past the digits that are read, eight ASCII digits at a time: bytes
    // 0x30 to 0x39 have the high nibble 3, and keep it when 6 is added.
    if (digits > max_eager_digits && end - p >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p, 8);
      constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0u, threes = 0x3030303030303030u;
      if ((eight & high) == threes && ((eight + 0x0606060606060606u) & high) == threes) {
        p += 8;
        digits += 8;
        after_digit = true;
        after_underscore = false;
        continue;
      }
    }
    if (*p == '_') {
      if (!after_digit) return false;
      after_digit = false;
      after_underscore = true;
      ++p;
      continue;
    }
    const int value = static_cast<unsigned char>(*p) < 0x80 ? Digit_value(static_cast<unsigned char>(*p++))
                                                            : Digit_value(Decode_code_point(p));
    if (value < 0) return false;
    if (digits > 0 || value != 0) {
      ++digits;
      if (digits <= max_eager_digits)
        overflow |= __builtin_mul_overflow(magnitude, 10, &magnitude) ||
                    __builtin_add_overflow(magnitude, static_cast<uint64_t>(value), &magnitude);
    }
    after_digit = true;
    after_underscore = false;
  }
  if (after_underscore || !after_digit) return false;
  const uint64_t limit = out.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  out.fits = digits <= max_eager_digits && !overflow && magnitude <= limit;
  out.digits = digits;
  if (out.fits) out.value = out.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace

bool Integer_reading_of(std::string_view text, Integer_reading& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  Trim_integer_space(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  out.negative = negative;
  out.number = std::string_view(p, static_cast<size_t>(end - p));
  // Plain ASCII digits that fit, the common number, at once.
  if (uint64_t magnitude = 0; Read_plain_digits(out.number, magnitude)) {
    const auto v = static_cast<int64_t>(magnitude);
    out.fits = true;
    out.value = negative ? -v : v;
    return true;
  }
  return Read_any_digits(out);
}

Integer Integer_of_reading(const Integer_reading& reading) {
  if (reading.fits) return Small_integer(reading.value);
  // The digits in ASCII, without underscores and leading zeros.
  std::string ascii;
  ascii.reserve(reading.digits);
  const char* p = reading.number.data();
  const char* end = p + reading.number.size();
  while (p < end) {
    if (*p == '_') {
      ++p;
      continue;
    }
    const int value = static_cast<unsigned char>(*p) < 0x80 ? *p++ - '0' : Digit_value(Decode_code_point(p));
    if (value != 0 || !ascii.empty()) ascii.push_back(static_cast<char>('0' + value));
  }
  return Integer_from_digits(ascii, reading.negative);
}

Bit_bounds Reading_bits(const Integer_reading& reading) {
  if (reading.digits == 0) return {0, 0};
  if (reading.fits) {
    const uint64_t bits = Integer_bits(Small_integer(reading.value));
    return {bits, bits};
  }
  // n digits: 10^(n-1) <= value < 10^n, so it has at least (n-1) log2(10)
  // + 1 bits and at most n log2(10) + 1; log2(10) = 3.3219280948...,
  // rounded down for the one and up for the other. n is below 2^32.
  const uint64_t n = reading.digits;
  return {(n - 1) * 3321928094 / 1000000000 + 1, n * 3321928095 / 1000000000 + 1};
}

uint64_t Reading_bytes(const Integer_reading& reading) {
  // A digit is log2(10) bits, under 0.42 bytes.
  return reading.digits + 9 * (reading.digits * 42 / 100 + 16) + 256;
}

bool Parse_integer(std::string_view text, Integer& out) {
  Integer_reading reading;
  if (!Integer_reading_of(text, reading)) return false;
  out = Integer_of_reading(reading);
  return true;
}
