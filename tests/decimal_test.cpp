// The decimal form of machine integers, against std::to_chars: every
// number of up to eight digits, each boundary of a digit more, and
// random integers of every size.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string By_to_chars(int64_t v) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string Written(int64_t v) {
  char out[max_small_decimal + 8];
  return std::string(out, Write_small_decimal(out, v));
}

// The digits of every x below 10^8, with and without leading zeros, from
// a counter kept as eight digits that steps like an odometer.
TEST(Decimal, Every_number_of_up_to_eight_digits) {
  char counter[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
  int first = 7;  // where counter's digits start, leading zeros left out
  int wrong = 0;
  for (uint32_t x = 0; x < 100000000 && wrong < 5; ++x) {
    char out[8];
    char* const end = decimal_detail::Write_up_to_eight_digits(out, x);
    if (std::string_view(out, static_cast<size_t>(end - out)) != std::string_view(counter + first, 8 - static_cast<size_t>(first))) {
      ADD_FAILURE() << x << " is written " << std::string_view(out, static_cast<size_t>(end - out));
      ++wrong;
    }
    decimal_detail::Write_eight_digits(out, x);
    if (std::string_view(out, 8) != std::string_view(counter, 8)) {
      ADD_FAILURE() << x << " is written with its zeros as " << std::string_view(out, 8);
      ++wrong;
    }
    int at = 7;
    while (at >= 0 && counter[at] == '9') counter[at--] = '0';
    if (at >= 0) ++counter[at];
    if (at < first) first = at;
  }
}

TEST(Decimal, Each_boundary_of_a_digit_more) {
  std::vector<int64_t> values = {0, 1, -1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::min() + 1};
  int64_t power = 1;  // 10^k, up to 10^18 below 2^63
  for (int k = 0; k <= 18; ++k) {
    for (const int64_t v : {power - 1, power, power + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
    if (k < 18) power *= 10;
  }
  for (const int64_t v : values) {
    EXPECT_EQ(Written(v), By_to_chars(v));
    EXPECT_EQ(decimal_detail::Decimal_length(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v)),
              static_cast<int>(By_to_chars(v).size()) - (v < 0))
        << v;
  }
}

// Integers of every bit length and sign, so that each way the eight-digit
// groups split comes up.
TEST(Decimal, Random_integers_of_every_size) {
  std::mt19937_64 random(2027);
  for (int i = 0; i < 2'000'000; ++i) {
    const int bits = static_cast<int>(random() % 64);
    int64_t v = static_cast<int64_t>(random() >> (63 - bits) >> 1);
    if (random() & 1) v = -v;
    const std::string written = Written(v);
    if (written != By_to_chars(v)) {
      ADD_FAILURE() << By_to_chars(v) << " is written " << written;
      break;
    }
  }
}

}  // namespace
