// Fractions: the correctly rounded quotient of two integers at every size,
// the shortest display of a double, and both seen through a script.
#include "arith/fraction.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "arith/integer.h"
#include "integers.h"
#include "run_glorp.h"

namespace {

// coefficient * base^exponent; a constant is base^0.
struct Term {
  // The sign of a term lives here, as base and exponent are unsigned. It must be greater than
  // LONG_MIN, because Sum_digits negates a negative coefficient as a long.
  long coefficient;
  unsigned long base;
  // Never negative, so each term is a whole number. A value below one is made by dividing: the
  // smallest subnormal is 1 over {1, 2, 1074}.
  unsigned long exponent;
};

// The sum of the terms, computed with GMP directly, as decimal digits.
std::string Sum_digits(std::initializer_list<Term> terms) {
  // GMP integers own heap memory that no destructor frees, so the mpz_clears below has to match
  // this pair.
  mpz_t sum, term;
  // mpz_inits also sets both to zero, so the sum starts at 0 and an empty list gives "0". The
  // nullptr ends the variable argument list, and GMP would read past the arguments without it.
  mpz_inits(sum, term, nullptr);
  for (const Term& t : terms) {
    mpz_ui_pow_ui(term, t.base, t.exponent);
    // The _ui calls take only unsigned factors, so the sign picks between adding and subtracting.
    // For {{1, 2, 1024}, {-1, 2, 970}} the first turn adds 2^1024 and the second subtracts 1 *
    // 2^970.
    if (t.coefficient >= 0)
      mpz_addmul_ui(sum, term, static_cast<unsigned long>(t.coefficient));
    else
      mpz_submul_ui(sum, term, static_cast<unsigned long>(-t.coefficient));
  }
  // mpz_sizeinbase leaves out the sign and may be one too high in base 10. The 2 extra bytes hold
  // a minus sign and the terminating NUL that mpz_get_str writes: -1 needs 1 + 2 = 3 bytes.
  std::string digits(mpz_sizeinbase(sum, 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, sum);
  // Cuts the string at the NUL. A sum of 7 fills one of three bytes, and the two left over would
  // otherwise stay in the string as NUL characters and end up in the operands and script sources
  // built from it.
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  mpz_clears(sum, term, nullptr);
  return digits;
}

// Goes through decimal text, so GMP does the arithmetic on the operands and Decimal only has to
// turn the finished digits into an Integer.
Integer Sum(std::initializer_list<Term> terms) { return Decimal(Sum_digits(terms)); }

// Two doubles are the same when their bits are: the sign of zero counts.
std::string Bits(std::optional<double> d) {
  // A formatted double has its bits in parentheses, so "none" can match only another empty
  // optional. A quotient that overflows is thus told apart from every number, infinity included.
  if (!d) return "none";
  char text[40];
  // The %a form makes a failure readable, and the bits settle equality: 0.0 gives 0000000000000000
  // and -0.0 gives 8000000000000000, though == calls the two equal. The cast is there because %llx
  // wants unsigned long long, which uint64_t need not be.
  std::snprintf(text, sizeof text, "%a (%016llx)", *d, static_cast<unsigned long long>(std::bit_cast<uint64_t>(*d)));
  return text;
}

// The tables fill this by position, so the order of the fields is part of every row.
struct Quotient_case {
  const char* name;
  // The dividend, then the divisor. No row has a zero divisor.
  Integer a, b;
  // Only overflow is empty. Underflow still has a value, a signed zero: 1 over 10^400 expects 0.0,
  // while 10^400 over 1 expects std::nullopt.
  std::optional<double> expected;  // empty: too large for a double
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Quotient_case. Without it a failure would show the raw bytes of the row.
void PrintTo(const Quotient_case& c, std::ostream* os) { *os << c.name; }

class Fraction_quotient : public testing::TestWithParam<Quotient_case> {};

TEST_P(Fraction_quotient, Rounds_to_nearest_even) {
  const Quotient_case& c = GetParam();
  // Compared as text from Bits, since comparing the optionals themselves would let -0.0 pass for
  // 0.0.
  EXPECT_EQ(Bits(Exact_quotient(c.a, c.b)), Bits(c.expected));
}

// All 53 significant bits are set, so this is 2^1024 - 2^971, the value that the largest_double
// row builds from integers.
constexpr double max_double = 0x1.fffffffffffffp+1023;

// Expected values are float(Fraction(a, b)) in Python, written in hex.
std::vector<Quotient_case> Quotient_cases() {
  // Far above the largest double, about 1.8 * 10^308, so neither this nor its negative can be
  // converted to a double before dividing.
  const Integer ten_400 = Sum({{1, 10, 400}});
  const Integer minus_ten_400 = Sum({{-1, 10, 400}});
  // (2^53 + 1) * 3^40 and its neighbours, over 3^40: a tie and just off it.
  const Integer three_40 = Sum({{1, 3, 40}});
  // In tie_in_big_quotient the quotient is exactly 2^53 + 1, halfway between 2^53 and 2^53 + 2,
  // and goes to the even 2^53. One more in the dividend leaves a remainder of 1, which must push
  // the result up to 2^53 + 2, or 0x1.0000000000001p+53. Subnormals work in steps of 2^-1074: 3
  // over 2^1075 is 1.5 steps and goes to the even 2, which is 2^-1073.
  return {
      {"three_and_a_half", Small_integer(7), Small_integer(2), 3.5},
      {"two", Small_integer(6), Small_integer(3), 2.0},
      {"third", Small_integer(1), Small_integer(3), 0x1.5555555555555p-2},
      {"minus_third", Small_integer(-1), Small_integer(3), -0x1.5555555555555p-2},
      {"ten_to_16", Sum({{1, 10, 16}}), Small_integer(1), 0x1.1c37937e08000p+53},
      {"largest_below_ten_to_16", Decimal("9999999999999998"), Small_integer(1), 0x1.1c37937e07fffp+53},
      {"ten_to_minus_5", Small_integer(1), Small_integer(100000), 0x1.4f8b588e368f1p-17},
      {"two_and_a_half_e_minus_7", Small_integer(1), Small_integer(4000000), 0x1.0c6f7a0b5ed8dp-22},
      {"ten_to_minus_4", Small_integer(1), Small_integer(10000), 0x1.a36e2eb1c432dp-14},
      // The double just below 0.0001, exactly.
      {"largest_below_ten_to_minus_4", Decimal("1844674407370955"), Sum({{1, 2, 64}}), 0x1.a36e2eb1c432cp-14},
      // Zero and underflow keep the sign of the operands.
      {"zero_by_negative", Small_integer(0), Small_integer(-5), -0.0},
      {"zero_by_positive", Small_integer(0), Small_integer(5), 0.0},
      {"zero_by_big_negative", Small_integer(0), minus_ten_400, -0.0},
      {"one_by_ten_to_400", Small_integer(1), ten_400, 0.0},
      {"minus_one_by_ten_to_400", Small_integer(-1), ten_400, -0.0},
      {"one_by_minus_ten_to_400", Small_integer(1), minus_ten_400, -0.0},
      {"minus_one_by_minus_ten_to_400", Small_integer(-1), minus_ten_400, 0.0},
      {"ten_to_400", ten_400, Small_integer(1), std::nullopt},
      {"minus_ten_to_400", minus_ten_400, Small_integer(1), std::nullopt},
      {"ten_to_400_by_ten_to_399", ten_400, Sum({{1, 10, 399}}), 10.0},
      {"minus_ten_to_400_by_ten_to_399", minus_ten_400, Sum({{1, 10, 399}}), -10.0},
      // Big operands whose quotient rounds differently from the quotient of
      // the two operands first rounded to doubles.
      {"big_30_by_20_digits", Decimal("326471203749977844884003674032"), Decimal("36178494731779298710"),
       0x1.0ceee948aa04fp+33},
      {"big_30_by_20_digits_negative", Decimal("-326471203749977844884003674032"), Decimal("36178494731779298710"),
       -0x1.0ceee948aa04fp+33},
      {"big_30_by_20_digits_again", Decimal("462145092904806315329617290220"), Decimal("85688018577050572171"),
       0x1.4177ec04f17f2p+32},
      {"big_61_by_41_digits", Decimal("2061777539198836307899050736344586789697683436727155382743076"),
       Decimal("50717683277228586465327091432855380466416"), 0x1.1a1489bd25090p+65},
      {"big_61_by_41_digits_again", Decimal("4595461819455129181044126954840468379989295386036981687788942"),
       Decimal("-49507516838909200692661117863039333877509"), -0x1.420bd82cd8c8fp+66},
      // Within 64 bits but past 2^53, where a double cannot hold the operand.
      {"int64_by_small", Decimal("9039325509217018557"), Small_integer(604), 0x1.a95a5037f93e5p+53},
      {"int64_by_small_again", Decimal("5272016294036142483"), Small_integer(313), 0x1.deb89c4bdca37p+53},
      // Halfway cases: to the even neighbour, unless anything is left over.
      {"tie_to_even_down", Sum({{1, 2, 53}, {1, 2, 0}}), Small_integer(1), 0x1p+53},
      {"tie_to_even_up", Sum({{1, 2, 53}, {3, 2, 0}}), Small_integer(1), 0x1.0000000000002p+53},
      {"tie_in_big_quotient", Decimal("109506515262207881641401285297039393"), three_40, 0x1p+53},
      {"just_above_tie", Decimal("109506515262207881641401285297039394"), three_40, 0x1.0000000000001p+53},
      {"just_below_tie", Decimal("109506515262207881641401285297039392"), three_40, 0x1p+53},
      // Subnormal results round at the fewer bits they have.
      {"smallest_subnormal", Small_integer(1), Sum({{1, 2, 1074}}), 0x1p-1074},
      {"subnormal_tie_up", Small_integer(3), Sum({{1, 2, 1075}}), 0x1p-1073},
      {"subnormal_tie_to_zero", Small_integer(1), Sum({{1, 2, 1075}}), 0.0},
      {"subnormal_tie_to_minus_zero", Small_integer(-1), Sum({{1, 2, 1075}}), -0.0},
      {"just_above_half_smallest", Small_integer(1), Sum({{1, 2, 1075}, {-1, 2, 0}}), 0x1p-1074},
      {"just_above_half_smallest_big", Sum({{1, 2, 1000}, {1, 2, 0}}), Sum({{1, 2, 2075}}), 0x1p-1074},
      {"quarter_past_smallest", Small_integer(5), Sum({{1, 2, 1076}}), 0x1p-1074},
      {"subnormal_tie_stays_even", Sum({{1, 2, 52}, {1, 2, 0}}), Sum({{1, 2, 1075}}), 0x1p-1023},
      {"subnormal_tie_goes_even", Sum({{1, 2, 52}, {3, 2, 0}}), Sum({{1, 2, 1075}}), 0x0.8000000000002p-1022},
      {"rounds_up_to_smallest_normal", Sum({{1, 2, 53}, {-1, 2, 0}}), Sum({{1, 2, 1075}}), 0x1p-1022},
      {"far_below_smallest", Small_integer(1024), Sum({{1, 2, 1110}}), 0.0},
      // The overflow border: 2^1024 - 2^970 is halfway between the largest
      // double (odd) and 2^1024, so it overflows; anything below does not.
      {"largest_double", Sum({{1, 2, 1024}, {-1, 2, 971}}), Small_integer(1), max_double},
      {"just_below_border", Sum({{1, 2, 1024}, {-1, 2, 970}, {-1, 2, 0}}), Small_integer(1), max_double},
      {"just_below_border_negative", Sum({{-1, 2, 1024}, {1, 2, 970}, {1, 2, 0}}), Small_integer(1), -max_double},
      {"border_tie", Sum({{1, 2, 1024}, {-1, 2, 970}}), Small_integer(1), std::nullopt},
      {"border_tie_by_three", Sum({{3, 2, 1024}, {-3, 2, 970}}), Small_integer(3), std::nullopt},
      {"just_below_border_by_two", Sum({{1, 2, 1025}, {-1, 2, 971}, {-1, 2, 0}}), Small_integer(2), max_double},
      {"two_to_1024", Sum({{1, 2, 1024}}), Small_integer(1), std::nullopt},
      {"two_to_1023_from_big", Sum({{1, 2, 2000}}), Sum({{1, 2, 977}}), 0x1p+1023},
      {"two_to_1024_from_big", Sum({{1, 2, 2000}}), Sum({{1, 2, 976}}), std::nullopt},
  };
}

// TEST_P alone runs nothing; this makes one test of each row. The prefix Cases can serve all three
// suites because the suite name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Cases, Fraction_quotient, testing::ValuesIn(Quotient_cases()), Name_of());

struct Display_case {
  const char* name;
  // Rows in hex fix the exact bits. 0x1.3333333333333p-2 lies slightly below three tenths, yet
  // "0.3" is expected because it is the shortest text that reads back as the same double.
  double value;
  const char* text;
};

void PrintTo(const Display_case& c, std::ostream* os) { *os << c.name; }

class Fraction_display : public testing::TestWithParam<Display_case> {};

// The rows pin both switches to exponent form: 9999999999999998.0 is written out but 1e+16 is not,
// and 0.0001 is written out but the double just below it is 9.999999999999999e-05. Whole numbers
// keep a ".0", and exponents have at least two digits.
TEST_P(Fraction_display, Shortest_digits) {
  // Starts with some text so that the test also fails if Append_fraction overwrites the string
  // instead of adding to its end.
  std::string out = "v=";
  Append_fraction(out, GetParam().value);
  // The std::string is needed, as a literal and a const char* cannot be joined with +.
  EXPECT_EQ(out, std::string("v=") + GetParam().text);
}

// Expected texts are Python's repr of the same doubles.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fraction_display,
    testing::Values(Display_case{"three_and_a_half", 3.5, "3.5"}, Display_case{"two", 2.0, "2.0"},
                    Display_case{"third", 0x1.5555555555555p-2, "0.3333333333333333"},
                    Display_case{"ten_to_16", 1e16, "1e+16"},
                    Display_case{"largest_below_ten_to_16", 0x1.1c37937e07fffp+53, "9999999999999998.0"},
                    Display_case{"ten_to_15", 1e15, "1000000000000000.0"},
                    Display_case{"ten_to_minus_5", 0x1.4f8b588e368f1p-17, "1e-05"},
                    Display_case{"minus_ten_to_minus_5", -0x1.4f8b588e368f1p-17, "-1e-05"},
                    Display_case{"two_and_a_half_e_minus_7", 0x1.0c6f7a0b5ed8dp-22, "2.5e-07"},
                    Display_case{"ten_to_minus_4", 0x1.a36e2eb1c432dp-14, "0.0001"},
                    Display_case{"largest_below_ten_to_minus_4", 0x1.a36e2eb1c432cp-14, "9.999999999999999e-05"},
                    Display_case{"twelve_e_minus_5", 0x1.f75104d551d69p-14, "0.00012"},
                    Display_case{"zero", 0.0, "0.0"}, Display_case{"minus_zero", -0.0, "-0.0"},
                    Display_case{"minus_two_and_a_half", -2.5, "-2.5"}, Display_case{"tenth", 0.1, "0.1"},
                    Display_case{"three_tenths", 0x1.3333333333333p-2, "0.3"}, Display_case{"hundred", 100.0, "100.0"},
                    Display_case{"fraction_digits", 0x1.edd2f1a9fbe77p+6, "123.456"},
                    Display_case{"two_to_53", 0x1p+53, "9007199254740992.0"},
                    Display_case{"two_to_63", 0x1p+63, "9.223372036854776e+18"},
                    Display_case{"long_mantissa_exponent", 0x1.b69b4ba630f35p+56, "1.2345678901234568e+17"},
                    Display_case{"ten_to_22", 1e22, "1e+22"}, Display_case{"ten_to_23", 1e23, "1e+23"},
                    Display_case{"three_digit_exponent", 0x1.1eb2d66005835p+997, "1.5e+300"},
                    Display_case{"three_digit_negative_exponent", 0x1.bff2ee48e0530p-333, "1e-100"},
                    Display_case{"largest_double", max_double, "1.7976931348623157e+308"},
                    Display_case{"smallest_normal", 0x1p-1022, "2.2250738585072014e-308"},
                    Display_case{"smallest_subnormal", 0x1p-1074, "5e-324"}),
    Name_of());

class Fraction_owo : public testing::TestWithParam<Script_case> {};
TEST_P(Fraction_owo, Runs) { Expect_case(GetParam()); }

// x divided by d, then printed.
std::string Divide(const std::string& x, const std::string& d) { return "_yan_ x = " + x + " x / " + d + " owo x"; }

// Many rows repeat operands of Quotient_cases with the text of Fraction_display, so division and
// printing are checked together. The two rows whose result is too large add a print of "after"
// that the expected text lacks, so they also check that the script stops at the error.
std::vector<Script_case> Owo_cases() {
  // Digits rather than an Integer, because Divide pastes its operands into the source of the
  // script.
  const std::string ten_400 = Sum_digits({{1, 10, 400}});
  return {
      {"third", Divide("1", "3"), "", "0.3333333333333333\n", 0},
      {"minus_third", Divide("-1", "3"), "", "-0.3333333333333333\n", 0},
      {"ten_to_16", Divide("10000000000000000", "1"), "", "1e+16\n", 0},
      {"largest_below_ten_to_16", Divide("9999999999999998", "1"), "", "9999999999999998.0\n", 0},
      {"ten_to_minus_5", Divide("1", "100000"), "", "1e-05\n", 0},
      {"two_and_a_half_e_minus_7", Divide("1", "4000000"), "", "2.5e-07\n", 0},
      {"ten_to_minus_4", Divide("1", "10000"), "", "0.0001\n", 0},
      {"zero_by_negative", Divide("0", "-5"), "", "-0.0\n", 0},
      {"one_by_ten_to_400", Divide("1", ten_400), "", "0.0\n", 0},
      {"minus_one_by_ten_to_400", Divide("-1", ten_400), "", "-0.0\n", 0},
      {"ten_to_400", Divide(ten_400, "1") + " owo (after)", "", "Error in /: result is too large\n", 1},
      {"tie_to_even", Divide("9007199254740993", "1"), "", "9007199254740992.0\n", 0},
      {"big_operands", Divide("326471203749977844884003674032", "36178494731779298710"), "", "9023902353.328276\n", 0},
      {"int64_by_small", Divide("9039325509217018557", "604"), "", "1.4965770710624202e+16\n", 0},
      {"smallest_subnormal", Divide("1", Sum_digits({{1, 2, 1074}})), "", "5e-324\n", 0},
      {"largest_double", Divide(Sum_digits({{1, 2, 1024}, {-1, 2, 971}}), "1"), "", "1.7976931348623157e+308\n", 0},
      {"border_tie", Divide(Sum_digits({{1, 2, 1024}, {-1, 2, 970}}), "1") + " owo (after)", "",
       "Error in /: result is too large\n", 1},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, Fraction_owo, testing::ValuesIn(Owo_cases()), Name_of());

}  // namespace
