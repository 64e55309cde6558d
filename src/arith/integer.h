// Exact integers of any size: a machine word while the value fits in 64
// bits, a GMP integer beyond that.
#pragma once
#include <gmp.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// An immutable GMP integer; shared between values that hold the same number.
struct Big_integer {
  mpz_t z;
  Big_integer() { mpz_init(z); }
  ~Big_integer() { mpz_clear(z); }
  Big_integer(const Big_integer&) = delete;
  Big_integer& operator=(const Big_integer&) = delete;
};

struct Integer {
  int64_t small = 0;                        // the value, when big is empty
  std::shared_ptr<const Big_integer> big;   // only for values outside 64 bits
};

inline Integer Small_integer(int64_t v) { return Integer{v, nullptr}; }

// Reads a string of ASCII decimal digits (no sign, at least one digit).
Integer Integer_from_digits(std::string_view digits, bool negative);

// The value cut toward zero; d must be finite.
Integer Integer_from_double(double d);

// The most bytes that Integer_from_double holds for a value beyond 64
// bits: GMP's 1024 bits at most, and what holds them.
constexpr uint64_t whole_double_bytes = 512;

// Number of bits of the magnitude (0 for zero).
uint64_t Integer_bits(const Integer& a);
int Integer_sign(const Integer& a);

// The value clamped to [INT64_MIN, INT64_MAX]: exact for comparisons with
// any count below 2^63.
int64_t Integer_clamped(const Integer& a);

// Sets z to the value of a (z initialised by the caller).
void Integer_to_mpz(const Integer& a, mpz_t z);

Integer Integer_add(const Integer& a, const Integer& b);
Integer Integer_subtract(const Integer& a, const Integer& b);
Integer Integer_multiply(const Integer& a, const Integer& b);

void Append_big_integer(std::string& out, const Integer& a);

// The most bytes that computing a sum or difference of a and b, their
// product, or a's decimal form holds at once, the result's included (GMP's
// work space grows with its operands: about four times the product's size
// for a product, seven times the number's for its decimal digits).
uint64_t Sum_bytes(const Integer& a, const Integer& b);
uint64_t Product_bytes(const Integer& a, const Integer& b);
uint64_t Decimal_bytes(const Integer& a);

// The most bytes a small integer's decimal form takes.
constexpr size_t max_small_decimal = 20;  // -9223372036854775808

namespace integer_detail {
// "00" to "99": two digits at a time.
inline constexpr auto digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The eight digits of x < 10^8, first digit in the lowest byte.
inline uint64_t Eight_digits(uint32_t x) {
  const auto Pair = [](uint32_t two_digits) {
    uint16_t pair;
    std::memcpy(&pair, &digit_pairs[two_digits * 2], 2);
    return uint64_t{pair};
  };
  const uint32_t high = x / 10000, low = x % 10000;
  return Pair(high / 100) | Pair(high % 100) << 16 | Pair(low / 100) << 32 | Pair(low % 100) << 48;
}

// Writes all eight digits of x < 10^8 at out, leading zeros too.
inline char* Write_eight_digits(char* out, uint32_t x) {
  const uint64_t digits = Eight_digits(x);
  std::memcpy(out, &digits, 8);
  return out + 8;
}

// Writes the digits of x < 10^8 at out and returns their end; eight bytes
// at out are written whatever the number of digits.
inline char* Write_up_to_eight_digits(char* out, uint32_t x) {
  const uint64_t eight = Eight_digits(x);
  // The leading zeros are the lowest bytes that are '0'; the first digit
  // is not, unless the number is zero, whose last zero stays.
  const uint64_t zero_bytes = eight ^ 0x3030303030303030u;
  const int leading = std::countr_zero(zero_bytes | (uint64_t{1} << 56)) / 8;
  const uint64_t digits = eight >> (8 * leading);
  std::memcpy(out, &digits, 8);
  return out + (8 - leading);
}
}  // namespace integer_detail

// Writes the decimal form of v at out ("-" for negatives, no leading
// zeros) and returns its end. Up to max_small_decimal bytes at out may be
// written, the form and bytes past it: eight digits at a time.
inline char* Write_small_decimal(char* out, int64_t v) {
  using namespace integer_detail;
  if (v < 0) *out++ = '-';
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  constexpr uint64_t eight = 100000000;
  if (m < eight) return Write_up_to_eight_digits(out, static_cast<uint32_t>(m));
  const uint64_t high = m / eight;  // below 10^11
  if (high < eight) out = Write_up_to_eight_digits(out, static_cast<uint32_t>(high));
  else out = Write_eight_digits(Write_up_to_eight_digits(out, static_cast<uint32_t>(high / eight)),
                                static_cast<uint32_t>(high % eight));
  return Write_eight_digits(out, static_cast<uint32_t>(m % eight));
}

// Appends the decimal form: "-" for negatives, no leading zeros.
inline void Append_integer(std::string& out, const Integer& a) {
  if (a.big) return Append_big_integer(out, a);
  char digits[max_small_decimal];
  out.append(digits, static_cast<size_t>(Write_small_decimal(digits, a.small) - digits));
}
