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
}  // namespace integer_detail

// Writes the decimal form of v at out ("-" for negatives, no leading
// zeros; at most max_small_decimal bytes) and returns its end.
inline char* Write_small_decimal(char* out, int64_t v) {
  if (v < 0) *out++ = '-';
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // Its number of digits: about log10 from the bit width, then one check.
  static constexpr uint64_t powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000, 10000000000, 100000000000, 1000000000000,
                                        10000000000000, 100000000000000, 1000000000000000,
                                        10000000000000000, 100000000000000000, 1000000000000000000,
                                        10000000000000000000u};
  // (Zero has the one digit of one.)
  const uint64_t odd = m | 1;
  const int guess = (std::bit_width(odd) * 1233) >> 12;  // floor(log10) or one more
  const int digits = guess + 1 - (odd < powers[guess]);
  char* end = out + digits;
  // From the last digit: four at a time, as two pairs that do not wait on
  // each other, in 32 bits once the rest fits.
  const auto Pair = [](char* at, uint32_t two_digits) {
    std::memcpy(at, &integer_detail::digit_pairs[two_digits * 2], 2);
  };
  char* p = end;
  for (; m > UINT32_MAX; m /= 10000, p -= 4) {
    const auto four = static_cast<uint32_t>(m % 10000);
    Pair(p - 4, four / 100);
    Pair(p - 2, four % 100);
  }
  auto rest = static_cast<uint32_t>(m);
  for (; rest >= 10000; rest /= 10000, p -= 4) {
    const uint32_t four = rest % 10000;
    Pair(p - 4, four / 100);
    Pair(p - 2, four % 100);
  }
  if (rest >= 100) {
    Pair(p - 2, rest % 100);
    rest /= 100;
    p -= 2;
  }
  if (rest >= 10) Pair(p - 2, rest);
  else p[-1] = static_cast<char>('0' + rest);
  return end;
}

// Appends the decimal form: "-" for negatives, no leading zeros.
inline void Append_integer(std::string& out, const Integer& a) {
  if (a.big) return Append_big_integer(out, a);
  char digits[max_small_decimal];
  out.append(digits, static_cast<size_t>(Write_small_decimal(digits, a.small) - digits));
}
