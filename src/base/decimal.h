// Decimal digits of machine integers, written eight at a time straight
// into an output buffer: the print statement's commonest work.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight digits are built in a 64-bit word and stored with memcpy, the
// first digit in its lowest byte.
static_assert(std::endian::native == std::endian::little, "digits are stored assuming a little-endian machine");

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
