// The integer rule: which texts read as integers, and their values.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "arith/integer.h"
#include "base/limits.h"

// The decimal value of a Unicode digit character, or -1 when it is none.
int Digit_value(char32_t c);

// What the integer rule makes of a text, found without building a value
// that does not fit in 64 bits.
struct Integer_reading {
  bool negative = false;
  // The value has at most max_eager_digits digits after its leading zeros
  // and fits in 64 bits: it is value.
  bool fits = false;
  int64_t value = 0;
  uint64_t digits = 0;      // when it does not fit: its digits after the leading zeros
  std::string_view number;  // the digits and their underscores, without sign or white space
};

// The integer rule's fast path: one to 18 ASCII digits and nothing else, a
// magnitude that always fits in 64 bits. Other integers (other digits,
// underscores, more digits) take the rule's general path.
inline bool Read_plain_digits(std::string_view digits, uint64_t& magnitude) {
  if (digits.empty() || digits.size() > std::min<uint64_t>(18, max_eager_digits)) return false;
  uint64_t m = 0;
  for (const char c : digits) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) return false;
    m = m * 10 + digit;
  }
  magnitude = m;
  return true;
}

// True when the valid UTF-8 text is an integer: optional white space
// (not the information separators), an optional sign, digits with single
// underscores only between two of them, optional white space. What it
// reads goes to out. Allocates nothing, and takes time in proportion to
// the text's bytes.
bool Integer_reading_of(std::string_view text, Integer_reading& out);

// The value of a reading. One that does not fit in 64 bits is built by
// GMP, in time that grows faster than its digits: callers check its size
// first (Reading_bits, Reading_bytes).
Integer Integer_of_reading(const Integer_reading& reading);

// Bounds on the number of bits of a reading's value: at least low, at
// most high.
struct Bit_bounds {
  uint64_t low, high;
};
Bit_bounds Reading_bits(const Integer_reading& reading);

// The most bytes that Integer_of_reading holds at once for a reading that
// does not fit: the digits in ASCII, and GMP's value with its work space
// (about eight times the value's size).
uint64_t Reading_bytes(const Integer_reading& reading);

// Integer_reading_of, then Integer_of_reading with no check of its size.
bool Parse_integer(std::string_view text, Integer& out);
