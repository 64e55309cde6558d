// The shortest round-trip digits made by printing and reading back, which
// builds whose library has no std::to_chars for doubles use, against
// std::to_chars itself on millions of doubles of every kind.
#include "arith/shortest_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <cstdint>
#include <random>
#include <string>

namespace {

// What std::to_chars gives, as digits and the exponent of the first.
std::string By_to_chars(double d) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific).ptr;
  return std::string(buffer, end);
}

std::string By_printing(double d) {
  std::string digits;
  const int exponent = Shortest_digits_by_printing(d, digits);
  char text[64];
  std::snprintf(text, sizeof text, "%c%s%se%c%02d", digits[0], digits.size() > 1 ? "." : "", digits.c_str() + 1,
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

// Counts the doubles whose digits differ, and shows the first few.
struct Mismatches {
  int count = 0;
  void Check(double d) {
    if (!(d > 0) || std::isinf(d)) return;
    const std::string expected = By_to_chars(d), got = By_printing(d);
    if (expected != got && ++count <= 10)
      ADD_FAILURE() << std::hexfloat << d << ": std::to_chars " << expected << ", by printing " << got;
  }
};

TEST(Shortest_digits, Match_to_chars_on_random_bit_patterns) {
  Mismatches m;
  std::mt19937_64 random(20);
  for (int i = 0; i < 1'500'000; ++i) m.Check(std::bit_cast<double>(random() >> 1));
  EXPECT_EQ(m.count, 0);
}

// Every power of two and its neighbours: below a power of two the doubles
// are twice as dense as above, and the nearest digits may not read back.
TEST(Shortest_digits, Match_to_chars_at_powers_of_two_and_their_neighbours) {
  Mismatches m;
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    m.Check(p);
    m.Check(std::nextafter(p, 0.0));
    m.Check(std::nextafter(p, INFINITY));
  }
  m.Check(std::numeric_limits<double>::max());
  m.Check(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(m.count, 0);
}

// Short decimals, what scripts mostly print (quotients like 1/3 and 7/2),
// and whole numbers up to the largest exact ones.
TEST(Shortest_digits, Match_to_chars_on_short_decimals_and_quotients) {
  Mismatches m;
  std::mt19937_64 random(21);
  for (int i = 0; i < 300'000; ++i) {
    const auto digits = static_cast<double>(random() % 100'000'000);
    const int exponent = static_cast<int>(random() % 80) - 40;
    m.Check(std::stod(std::to_string(static_cast<int64_t>(digits)) + "e" + std::to_string(exponent)));
  }
  for (int a = 1; a <= 300; ++a)
    for (int b = 1; b <= 300; ++b) m.Check(static_cast<double>(a) / b);
  for (int i = 0; i < 100'000; ++i) m.Check(static_cast<double>(random() >> (11 + random() % 53)));
  EXPECT_EQ(m.count, 0);
}

}  // namespace
