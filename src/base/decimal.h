// Decimal digits of machine integers, written two at a time from a table
// straight into an output buffer: the print statement's commonest work.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The most bytes a small integer's decimal form takes.
constexpr size_t max_small_decimal = 20;  // -9223372036854775808

namespace decimal_detail {
// "00" to "99": two digits at a time.
inline constexpr auto digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// 10^k for k from 0 to 19.
inline constexpr auto powers_of_ten = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of m (one for zero). With b bits, m is at
// least 2^(b - 1) and below 2^b, so it has b * log10(2) digits rounded
// down, or one more; 1233 / 4096 is log10(2) closely enough for every b.
constexpr int Decimal_length(uint64_t m) {
  m |= 1;  // zero has the digits of one
  const int guess = (std::bit_width(m) * 1233) >> 12;
  return guess + (m >= powers_of_ten[static_cast<size_t>(guess)]);
}
// Checked at both ends of the numbers of each bit width: the guess is the
// same for all of them, so in between the length and the true count of
// digits both step up at the same power of ten.
consteval bool Decimal_length_is_exact() {
  const auto Counted = [](uint64_t m) {
    int digits = 1;
    for (; m >= 10; m /= 10) ++digits;
    return digits;
  };
  for (int b = 1; b <= 64; ++b) {
    const uint64_t least = uint64_t{1} << (b - 1), most = least - 1 + least;
    if (Decimal_length(least) != Counted(least) || Decimal_length(most) != Counted(most)) return false;
  }
  return Decimal_length(0) == 1;
}
static_assert(Decimal_length_is_exact());

// Eight digits x < 10^8 come from a fixed-point number t that holds
// x / 10^6 with 56 bits of fraction, rounded up: its integer part is the
// first two digits, and the fraction times 100 holds the next two in its
// integer part, and so on. The rounding up is small enough for every x
// below 10^8 (a test checks them all), and 10^8 times the factor fits in
// 64 bits.
constexpr int point = 56;
constexpr uint64_t fraction = (uint64_t{1} << point) - 1;
constexpr uint64_t millionth = (uint64_t{1} << point) / 1000000 + 1;
static_assert(millionth <= UINT64_MAX / 100000000);

// Writes the eight digits held in t at out.
inline void Write_fixed_point(char* out, uint64_t t) {
  std::memcpy(out, &digit_pairs[2 * (t >> point)], 2);
  t = (t & fraction) * 100;
  std::memcpy(out + 2, &digit_pairs[2 * (t >> point)], 2);
  t = (t & fraction) * 100;
  std::memcpy(out + 4, &digit_pairs[2 * (t >> point)], 2);
  t = (t & fraction) * 100;
  std::memcpy(out + 6, &digit_pairs[2 * (t >> point)], 2);
}

// The factor that turns x < 10^8 of `digits` digits into the t of
// x * 10^(8 - digits): its digits first, then zeros up to eight.
inline constexpr auto left_factors = [] {
  std::array<uint64_t, 9> factors{};
  for (size_t digits = 1; digits <= 8; ++digits) factors[digits] = millionth * powers_of_ten[8 - digits];
  return factors;
}();

// Writes all eight digits of x < 10^8 at out, leading zeros too.
inline char* Write_eight_digits(char* out, uint32_t x) {
  Write_fixed_point(out, x * millionth);
  return out + 8;
}

// Writes the digits of x < 10^8 at out and returns their end; eight bytes
// at out are written whatever the number of digits.
inline char* Write_up_to_eight_digits(char* out, uint32_t x) {
  const int digits = Decimal_length(x);
  Write_fixed_point(out, x * left_factors[static_cast<size_t>(digits)]);
  return out + digits;
}
}  // namespace decimal_detail

// Writes the decimal form of v at out ("-" for negatives, no leading
// zeros) and returns its end. Up to max_small_decimal bytes at out may be
// written, the form and bytes past it: eight digits at a time.
inline char* Write_small_decimal(char* out, int64_t v) {
  using namespace decimal_detail;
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
