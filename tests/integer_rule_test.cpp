// The integer rule: which texts read as integers, with what value, and the
// decimal value of single digit characters.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arith/integer.h"
#include "arith/integer_rule.h"
#include "base/limits.h"
#include "integers.h"
#include "run_glorp.h"

namespace {

// Checks that text reads as the integer whose decimal text is expected.
// GMP reads expected on its own, so the value is checked apart from the
// interpreter's own decimal conversion.
void Expect_integer(const std::string& text, const std::string& expected) {
  // The brackets make leading and trailing white space in the text visible in a failure message.
  SCOPED_TRACE(testing::Message() << "text [" << text << "]");
  // Starts from a value that no accepted case expects, so a Parse_integer that returned true
  // without storing a result would fail the comparisons below.
  Integer value = Small_integer(-12345);
  ASSERT_TRUE(Parse_integer(text, value));
  Mpz want, got;
  // mpz_set_str returns 0 only when the whole string is a number in the given base, so a malformed
  // expected value stops the case here instead of being compared as garbage.
  ASSERT_EQ(mpz_set_str(want.z, expected.c_str(), 10), 0);
  Integer_to_mpz(value, got.z);
  // Comparing inside GMP keeps Append_integer out of this check. A parsing error and a printing
  // error that cancelled out would still show up here.
  EXPECT_EQ(mpz_cmp(got.z, want.z), 0);
  std::string shown;
  Append_integer(shown, value);
  // The printed form must match character for character, so expected has to be in its shortest
  // form: "007" is listed with "7", and "-0" with "0", since zero carries no sign.
  EXPECT_EQ(shown, expected);
}

// One text that must be read and the value it must give. The text is a std::string of raw UTF-8
// bytes, so a case can be built by repetition as well as written as a literal.
struct Accepted_case {
  const char* name;
  std::string text;
  std::string value;  // decimal
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints. Without it a failing parameter would be shown as a dump of the object's bytes.
void PrintTo(const Accepted_case& c, std::ostream* os) { *os << c.name; }

class Integer_accepted : public testing::TestWithParam<Accepted_case> {};

// The ASSERT checks in Expect_integer return from that helper only, not from the test body. That
// is enough here because nothing follows the call.
TEST_P(Integer_accepted, Reads_as_its_value) { Expect_integer(GetParam().text, GetParam().value); }

// Some literals are split, as in "\xC2\x85" "5", because a hex escape takes in every hex digit
// after it and "\x855" would be one escape too large for a char. Eighteen digits always fit in
// int64_t, while nineteen may or may not, so the cases around 9223372036854775807 step over both
// ends of the range. The mixed-script cases check that each digit counts by its own value: 1,
// U+0662, U+0969 and U+FF14 give 1234.
INSTANTIATE_TEST_SUITE_P(
    Cases, Integer_accepted,
    testing::Values(
        Accepted_case{"zero", "0", "0"},
        Accepted_case{"seven", "7", "7"},
        Accepted_case{"leading_zeros", "007", "7"},
        Accepted_case{"only_zeros", "0000", "0"},
        Accepted_case{"underscore", "1_000", "1000"},
        Accepted_case{"several_underscores", "1_2_3", "123"},
        Accepted_case{"plus", "+7", "7"},
        Accepted_case{"minus", "-7", "-7"},
        Accepted_case{"minus_zero", "-0", "0"},
        Accepted_case{"plus_zero", "+0", "0"},
        Accepted_case{"minus_with_underscore", "-1_0", "-10"},
        Accepted_case{"spaces_around", " 42 ", "42"},
        Accepted_case{"tabs_around", "\t\t42\t", "42"},
        Accepted_case{"line_ends_around", "\n42\r\n", "42"},
        Accepted_case{"vt_ff_cr", "\v\f\r42\r", "42"},
        Accepted_case{"ideographic_space", "\xE3\x80\x80" "42\xE3\x80\x80", "42"},
        Accepted_case{"no_break_space", "\xC2\xA0-42\xC2\xA0", "-42"},
        Accepted_case{"next_line_and_line_separator", "\xC2\x85" "5\xE2\x80\xA8", "5"},
        Accepted_case{"ogham_and_em_space", "\xE1\x9A\x80\xE2\x80\x83" "5\xE2\x80\xAF\xE2\x81\x9F", "5"},
        Accepted_case{"arabic_indic", "\xD9\xA4\xD9\xA2", "42"},                      // U+0664 U+0662
        Accepted_case{"arabic_indic_all", "\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4"
                                          "\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9", "123456789"},
        Accepted_case{"devanagari", "\xE0\xA5\xA7\xE0\xA5\xA6\xE0\xA5\xA6", "100"},    // U+0967 U+0966 U+0966
        Accepted_case{"devanagari_nine", "\xE0\xA5\xAF", "9"},                       // U+096F
        Accepted_case{"fullwidth", "\xEF\xBC\x91\xEF\xBC\x92", "12"},                  // U+FF11 U+FF12
        Accepted_case{"mathematical_bold", "\xF0\x9D\x9F\x8F\xF0\x9D\x9F\x8E", "10"},  // U+1D7CF U+1D7CE
        Accepted_case{"mathematical_monospace_nine", "\xF0\x9D\x9F\xBF", "9"},         // U+1D7FF
        Accepted_case{"garay", "\xF0\x90\xB5\x84\xF0\x90\xB5\x82", "42"},             // U+10D44 U+10D42
        Accepted_case{"mixed_scripts", "1\xD9\xA2\xE0\xA5\xA9\xEF\xBC\x94", "1234"},   // 1 U+0662 U+0969 U+FF14
        Accepted_case{"underscore_between_scripts", "\xD9\xA1_\xE0\xA5\xA6\xEF\xBC\x90" "0", "1000"},
        Accepted_case{"minus_other_script", "-\xD9\xA5", "-5"},
        Accepted_case{"other_script_with_spaces", "\xE3\x80\x80+\xEF\xBC\x97\t", "7"},
        Accepted_case{"eighteen_digits", "999999999999999999", "999999999999999999"},
        Accepted_case{"int64_max", "9223372036854775807", "9223372036854775807"},
        Accepted_case{"two_to_63", "9223372036854775808", "9223372036854775808"},
        Accepted_case{"int64_min", "-9223372036854775808", "-9223372036854775808"},
        Accepted_case{"below_int64_min", "-9223372036854775809", "-9223372036854775809"},
        Accepted_case{"two_to_64", "18446744073709551616", "18446744073709551616"},
        Accepted_case{"many_leading_zeros", std::string(40, '0').append("12"), "12"},
        Accepted_case{"long_with_underscores", "1_000_000_000_000_000_000_000_000", std::string("1").append(24, '0')},
        Accepted_case{"long_negative", std::string("-").append(Repeat("9876543210", 5)),
                      std::string("-").append(Repeat("9876543210", 5))},
        Accepted_case{"long_ascii_then_other_script", "123456789012345678901234\xD9\xA1" "567890123",
                      "1234567890123456789012341567890123"},
        Accepted_case{"long_with_underscore_late", "12345678901234567890123_456", "12345678901234567890123456"},
        // "1234567890" in Arabic-Indic digits, four times.
        Accepted_case{"long_arabic_indic",
                      Repeat("\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7\xD9\xA8\xD9\xA9\xD9\xA0", 4),
                      Repeat("1234567890", 4)}),
    Name_of());

// A long digit string against a value that GMP computes by itself.
TEST(Parse_integer, Long_digit_strings_are_exact) {
  // Even the smallest exponent leaves int64_t behind: both 10^19 and nineteen nines exceed
  // 9223372036854775807, so every round checks a value too large for a machine word.
  for (const unsigned long exponent : {19ul, 20ul, 64ul, 300ul, 5000ul}) {
    SCOPED_TRACE(exponent);
    Mpz power, got;
    mpz_ui_pow_ui(power.z, 10, exponent);
    // The same variable takes both parses of a round, so the second also checks that a negative
    // result fully replaces the positive one stored before it.
    Integer value;
    ASSERT_TRUE(Parse_integer(std::string("1").append(exponent, '0'), value));
    Integer_to_mpz(value, got.z);
    EXPECT_EQ(mpz_cmp(got.z, power.z), 0);
    // 10^e - 1 is e nines; negative.
    ASSERT_TRUE(Parse_integer(std::string("-").append(exponent, '9'), value));
    // Changes power in place from 10^e to 10^e - 1, so the comparison with 10^e has to come before
    // this step. The negation that follows turns it into the value of "-" and e nines.
    mpz_sub_ui(power.z, power.z, 1);
    mpz_neg(power.z, power.z);
    Integer_to_mpz(value, got.z);
    EXPECT_EQ(mpz_cmp(got.z, power.z), 0);
  }
}

// What a reading says of a number before its value is built: whether the
// value is read at once, and how many digits follow the leading zeros.
TEST(Integer_reading_of, Reads_small_values_and_counts_the_digits_of_others) {
  // Only one of value and digits means anything for a given case. The other is filled with 0 and
  // not compared.
  struct Reading_case {
    std::string text;
    bool fits;
    int64_t value;     // when it fits
    uint64_t digits;   // when it does not
  };
  // Signs, leading zeros and underscores are not counted as digits: "-00012345678901234567890"
  // counts 20, and a 1 followed by seven groups of three zeros counts 22. The digit count alone
  // does not decide whether a number fits, since 9223372036854775807 and 9223372036854775808 both
  // have 19 digits.
  const Reading_case cases[] = {
      {"0", true, 0, 0},
      {"-7", true, -7, 0},
      {std::string(40, '0') + "5", true, 5, 0},
      {"1_000_000", true, 1000000, 0},
      {"\xD9\xA4\xD9\xA2", true, 42, 0},
      {"9223372036854775807", true, INT64_MAX, 0},
      {"-9223372036854775808", true, INT64_MIN, 0},
      {"9223372036854775808", false, 0, 19},
      {"9999999999999999999", false, 0, 19},
      {"-00012345678901234567890", false, 0, 20},
      {"1_000_000_000_000_000_000", true, 1000000000000000000, 0},
      {"1_000_000_000_000_000_000_000", false, 0, 22},
      {std::string(5000, '7'), false, 0, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Integer_reading reading;
    ASSERT_TRUE(Integer_reading_of(c.text, reading));
    EXPECT_EQ(reading.fits, c.fits);
    if (c.fits) EXPECT_EQ(reading.value, c.value);
    else EXPECT_EQ(reading.digits, c.digits);
  }
}

// The bounds on a number's bits hold its true size, from its digits alone:
// n digits make at least the bits of 10^(n-1) and at most those of 10^n - 1.
TEST(Integer_reading_of, Bit_bounds_hold_the_true_size) {
  // Bits per decimal digit. A positive x takes floor(log2 x) + 1 bits, which is how the expected
  // sizes below are worked out from a digit count.
  const long double log2_10 = 3.32192809488736234787L;
  // 1292913986 digits come to about 2^32 - 1.6 bits, so even that many nines fit. With one digit
  // more the smallest number still fits but the largest does not, and with two more even the
  // smallest needs 2^32 + 2 bits.
  const uint64_t max_fitting = 1292913986;  // digits that always fit in 2^32 bits
  for (const uint64_t n : {uint64_t{19}, uint64_t{20}, uint64_t{1000}, uint64_t{123456789}, max_fitting,
                           max_fitting + 1, max_fitting + 2, uint64_t{1} << 31}) {
    SCOPED_TRACE(n);
    Integer_reading reading;
    // Setting the count by hand lets the bounds be checked for billions of digits without building
    // such a text.
    reading.digits = n;
    const Bit_bounds bounds = Reading_bits(reading);
    // The cast drops the fraction, so this is the exact size of 10^(n-1). For n = 19, 18 * 3.3219
    // is 59.79, giving 60 bits, and the upper check gives 63 + 1 = 64.
    EXPECT_LE(bounds.low, static_cast<uint64_t>((n - 1) * log2_10) + 1);
    EXPECT_GE(bounds.high, static_cast<uint64_t>(n * log2_10) + 1);
    // Keeps the bounds tight as well as correct. The true sizes of the smallest and largest
    // n-digit numbers lie 3 or 4 bits apart, so little room is left for rounding.
    EXPECT_LE(bounds.high - bounds.low, 5u);
  }
  // The count between these two, max_fitting + 1, is left out because its numbers lie on both
  // sides of the limit and the digits alone cannot settle it.
  Integer_reading edge;
  edge.digits = max_fitting;
  EXPECT_LE(Reading_bits(edge).high, max_integer_bits);
  edge.digits = max_fitting + 2;
  EXPECT_GT(Reading_bits(edge).low, max_integer_bits);
  // Against GMP's own count, for a few real numbers.
  for (const unsigned long e : {19ul, 64ul, 5000ul}) {
    Mpz power;
    mpz_ui_pow_ui(power.z, 10, e);
    // The order matters because power is lowered in place. 10^e is the smallest number of e + 1
    // digits and presses on the low bound; 10^e - 1 is the largest of e digits and presses on the
    // high one.
    for (const bool minus_one : {false, true}) {
      if (minus_one) mpz_sub_ui(power.z, power.z, 1);
      // GMP's base 10 size may be one too large, and mpz_get_str needs two more bytes for a
      // possible sign and the closing NUL.
      std::string digits(mpz_sizeinbase(power.z, 10) + 2, '\0');
      mpz_get_str(digits.data(), 10, power.z);
      // Cuts the buffer at the first NUL. Spare zero bytes left at the end would be part of the
      // text, and a NUL after digits does not read as an integer.
      digits.resize(std::char_traits<char>::length(digits.c_str()));
      Integer_reading reading;
      ASSERT_TRUE(Integer_reading_of(digits, reading));
      const Bit_bounds bounds = Reading_bits(reading);
      // For base 2, a power of two, mpz_sizeinbase is exact, so these are the true sizes and not
      // estimates.
      EXPECT_LE(bounds.low, mpz_sizeinbase(power.z, 2));
      EXPECT_GE(bounds.high, mpz_sizeinbase(power.z, 2));
    }
  }
}

// A text that must not read as an integer. There is no value field because a failed parse is
// checked by its result alone.
struct Rejected_case {
  const char* name;
  std::string text;
};
void PrintTo(const Rejected_case& c, std::ostream* os) { *os << c.name; }

class Integer_rejected : public testing::TestWithParam<Rejected_case> {};

TEST_P(Integer_rejected, Is_no_integer) {
  Integer value;
  EXPECT_FALSE(Parse_integer(GetParam().text, value)) << "[" << GetParam().text << "]";
}

// Several cases sit just beside an accepted form: one underscore between digits is read but two
// are not, and U+3000 is skipped around a number but not inside it. Superscript, circled and Roman
// numerals have numeric values in Unicode without being decimal digits. The long cases put the
// fault after more digits than a 64-bit value holds. The last case passes a length of 2, since
// without it the string would end at the NUL and be plain "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, Integer_rejected,
    testing::Values(
        Rejected_case{"empty", ""},
        Rejected_case{"only_space", "   "},
        Rejected_case{"only_ideographic_space", "\xE3\x80\x80"},
        Rejected_case{"lone_plus", "+"},
        Rejected_case{"lone_minus", "-"},
        Rejected_case{"sign_and_spaces", " - "},
        Rejected_case{"double_underscore", "1__0"},
        Rejected_case{"leading_underscore", "_1"},
        Rejected_case{"trailing_underscore", "1_"},
        Rejected_case{"lone_underscore", "_"},
        Rejected_case{"underscore_after_sign", "-_1"},
        Rejected_case{"trailing_underscore_other_script", "\xD9\xA1_"},
        Rejected_case{"point", "1.0"},
        Rejected_case{"leading_point", ".5"},
        Rejected_case{"trailing_point", "5."},
        Rejected_case{"comma", "1,000"},
        Rejected_case{"hex", "0x10"},
        Rejected_case{"binary", "0b1"},
        Rejected_case{"exponent", "1e5"},
        Rejected_case{"plus_minus", "+-1"},
        Rejected_case{"minus_plus", "-+1"},
        Rejected_case{"double_minus", "--1"},
        Rejected_case{"sign_after", "5-"},
        Rejected_case{"space_after_sign", "+ 5"},
        Rejected_case{"inner_space", "4 2"},
        Rejected_case{"inner_tab", "4\t2"},
        Rejected_case{"inner_ideographic_space", "4\xE3\x80\x80" "2"},
        Rejected_case{"file_separator_before", "\x1C" "5"},
        Rejected_case{"group_separator_after", "5\x1D"},
        Rejected_case{"record_separator_around", "\x1E" "5\x1E"},
        Rejected_case{"unit_separator_after_space", " 5 \x1F"},
        Rejected_case{"zero_width_space_after", "5\xE2\x80\x8B"},    // U+200B is no white space
        Rejected_case{"bom_before", "\xEF\xBB\xBF" "5"},
        Rejected_case{"superscript_two", "\xC2\xB2"},                 // U+00B2
        Rejected_case{"digit_then_superscript", "1\xC2\xB2"},
        Rejected_case{"superscript_zero", "\xE2\x81\xB0"},            // U+2070
        Rejected_case{"circled_one", "\xE2\x91\xA0"},                 // U+2460
        Rejected_case{"roman_numeral_one", "\xE2\x85\xA0"},           // U+2160
        Rejected_case{"fullwidth_plus", "\xEF\xBC\x8B" "5"},          // U+FF0B
        Rejected_case{"minus_sign", "\xE2\x88\x92" "5"},              // U+2212
        Rejected_case{"letters", "abc"},
        Rejected_case{"digits_then_letter", "12a"},
        Rejected_case{"long_digits_then_letter", "123456789012345678901234567890a"},
        Rejected_case{"long_digits_then_double_underscore", "123456789012345678901234__5"},
        Rejected_case{"other_script_then_letter", "\xD9\xA1\xD9\xA2" "a"},
        Rejected_case{"parenthesised", "(5)"},
        Rejected_case{"nul_after", std::string("5\0", 2)}),
    Name_of());

// A code point and its decimal value, with -1 for a character that is no decimal digit.
struct Digit_case {
  const char* name;
  char32_t c;
  int value;
};
void PrintTo(const Digit_case& c, std::ostream* os) { *os << c.name; }

class Digit_values : public testing::TestWithParam<Digit_case> {};

TEST_P(Digit_values, Digit_value) { EXPECT_EQ(Digit_value(GetParam().c), GetParam().value); }

// Blocks are probed at their ends and just outside, where a range wrong by one would show: 0x0660
// is 0, 0x0669 is 9, and 0x065F and 0x066A are -1. The mathematical digits are five runs of ten
// without a gap from 0x1D7CE to 0x1D7FF, so the value starts again at 0 at 0x1D7D8, and the last
// is offset 49, digit 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, Digit_values,
    testing::Values(
        Digit_case{"ascii_zero", U'0', 0},
        Digit_case{"ascii_nine", U'9', 9},
        Digit_case{"slash_before_zero", U'/', -1},
        Digit_case{"colon_after_nine", U':', -1},
        Digit_case{"letter", U'a', -1},
        Digit_case{"arabic_indic_zero", 0x0660, 0},
        Digit_case{"arabic_indic_nine", 0x0669, 9},
        Digit_case{"before_arabic_indic", 0x065F, -1},
        Digit_case{"after_arabic_indic", 0x066A, -1},
        Digit_case{"extended_arabic_indic_four", 0x06F4, 4},
        Digit_case{"devanagari_zero", 0x0966, 0},
        Digit_case{"devanagari_nine", 0x096F, 9},
        Digit_case{"after_devanagari", 0x0970, -1},
        Digit_case{"tamil_zero", 0x0BE6, 0},
        Digit_case{"thai_seven", 0x0E57, 7},
        Digit_case{"fullwidth_zero", 0xFF10, 0},
        Digit_case{"fullwidth_nine", 0xFF19, 9},
        Digit_case{"fullwidth_letter_a", 0xFF21, -1},
        Digit_case{"osmanya_nine", 0x104A9, 9},
        Digit_case{"mathematical_bold_zero", 0x1D7CE, 0},
        Digit_case{"mathematical_bold_nine", 0x1D7D7, 9},
        Digit_case{"mathematical_double_struck_zero", 0x1D7D8, 0},
        Digit_case{"mathematical_monospace_nine", 0x1D7FF, 9},
        Digit_case{"after_mathematical", 0x1D800, -1},
        Digit_case{"segmented_nine", 0x1FBF9, 9},
        // Digits new in Unicode 16.0 and 17.0.
        Digit_case{"garay_zero", 0x10D40, 0},
        Digit_case{"garay_nine", 0x10D49, 9},
        Digit_case{"sunuwar_five", 0x11BF5, 5},
        Digit_case{"after_sunuwar", 0x11BFA, -1},
        Digit_case{"outlined_seven", 0x1CCF7, 7},
        Digit_case{"kirat_rai_zero", 0x16D70, 0},
        Digit_case{"before_tolong_siki", 0x11DDF, -1},
        Digit_case{"tolong_siki_zero", 0x11DE0, 0},
        Digit_case{"tolong_siki_nine", 0x11DE9, 9},
        Digit_case{"after_tolong_siki", 0x11DEA, -1},
        Digit_case{"superscript_two", 0x00B2, -1},
        Digit_case{"superscript_one", 0x00B9, -1},
        Digit_case{"circled_one", 0x2460, -1},
        Digit_case{"roman_numeral_five", 0x2164, -1},
        Digit_case{"cjk_one", 0x4E00, -1},
        Digit_case{"last_code_point", 0x10FFFF, -1}),
    Name_of());

}  // namespace
