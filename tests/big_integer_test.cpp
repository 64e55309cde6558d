// Integers past 64 bits: exact sums, differences and products in scripts,
// the step from a machine word to GMP and back, results of ten thousand
// digits, and fractions cut to exact integers.
#include <gmp.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "arith/integer.h"
#include "integers.h"
#include "run_glorp.h"

namespace {

// Factors and their products, worked out in Python when the test was written.
const std::string a100 =
    "2146129743789257872825079680625550721008166085519668327390490009726347850266994885705295622704939005";
// Larger than a100, so a100 - b100 is negative and the script difference must cross zero.
const std::string b100 =
    "3787599852205036181047315947228312299039851644798472981891785846121870812385813872753772874184046916";
// The third factor, used to multiply a value that is already a two-hundred-digit product, so that
// both operands and the stored result have different sizes.
const std::string c100 =
    "9271117305636821631169214944402439074725466806019532639086142518581977286389582610235330692866859154";
// Stored without a sign: the cases for a negative product put "-" in front, and the case with two
// negative factors expects it as it is.
const std::string ab =
    "8128680700389025285000710684996025117567443214291752327226904566254626098259546086655828629819946373645425905794"
    "247058335832803262759159098731310269497031487996066176518074890631032020693971838358580";
const std::string abc =
    "7536195231337273225472810143824095316989177633135527410518590448149175919310935653059460771853019587525246779542"
    "516274001843796632473942943520793776488969028832747658167539271170347800230843448250066973807890127947247987931"
    "8095158729201195009951175913416432392826790773243368848923696236703407441320";
// Serves twice: as the expected sum, and as the starting value that must give a100 again once b100
// is taken off.
const std::string a_plus_b =
    "5933729595994294053872395627853863020048017730318141309282275855848218662652808758459068496888985921";
// Kept positive, as b100 - a100. The script computes a100 - b100, so its expected text is "-"
// followed by these digits.
const std::string b_minus_a =
    "1641470108415778308222236266602761578031685559278804654501295836395522962118818987048477251479107911";

// The integer nearest to the double 1e300: what the fraction 1e300 is exactly.
const std::string exact_1e300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832"
    "883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038"
    "967640880074652742780142494579258788820056842838115669472196386865459400540160";

// The literal for 10^300, a 1 and 300 zeros. As an integer it is exact, but a script that does "/
// 1" on it gets a fraction, whose nearest double is exact_1e300 and not this number. The fraction
// cases rely on that difference.
const std::string ten_to_300 = "1" + std::string(300, '0');

// Adds nothing to the base class. It exists to give these cases a suite name of their own, and
// Expect_case does the running and comparing.
class Big_integer_script : public testing::TestWithParam<Script_case> {};
TEST_P(Big_integer_script, Runs) { Expect_case(GetParam()); }

// The fields of a case are name, script, input lines, expected output and exit status. In a script
// "n + 1" updates n where it stands and "owo n" prints it on a line. Subtracting a number from a
// text drops that many characters from its end, and dividing by one drops them from its start:
// abcdef with 2 gives abcd or cdef. So the text cases show whether a number works as a count. In
// fraction_1e300_right the exact integer ends in 0, so adding 1 only turns the last digit into 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Big_integer_script,
    testing::Values(
        Script_case{"product_100_digits", "_yan_ a = " + a100 + " a * " + b100 + " owo a", "", ab + "\n", 0},
        Script_case{"product_negative", "_yan_ a = -" + a100 + " _yan_ b = " + b100 + " a * b owo a owo b", "",
                    "-" + ab + "\n" + b100 + "\n", 0},
        Script_case{"product_of_negatives", "_yan_ a = -" + a100 + " a * -" + b100 + " owo a", "", ab + "\n", 0},
        Script_case{"product_three_factors",
                    "_yan_ a = " + a100 + " _yan_ c = " + c100 + " a * " + b100 + " a * c owo a", "", abc + "\n", 0},
        Script_case{"sum_100_digits", "_yan_ a = " + a100 + " a + " + b100 + " owo a", "", a_plus_b + "\n", 0},
        Script_case{"difference_100_digits", "_yan_ a = " + a100 + " a - " + b100 + " owo a", "",
                    "-" + b_minus_a + "\n", 0},
        Script_case{"difference_back", "_yan_ a = " + a_plus_b + " a - " + b100 + " owo a", "", a100 + "\n", 0},
        // A carry through 500 digits, and a borrow back.
        Script_case{"carry_500_digits", "_yan_ n = " + std::string(500, '9') + " n + 1 owo n n - 1 owo n", "",
                    "1" + std::string(500, '0') + "\n" + std::string(500, '9') + "\n", 0},
        Script_case{"right_word_500_digits", "_yan_ n = 1 n + " + std::string(500, '9') + " owo n", "",
                    "1" + std::string(500, '0') + "\n", 0},
        // A long digit string that is a small number counts as one.
        Script_case{"leading_zeros",
                    "_yan_ n = " + std::string(300, '0') + "2 n + 0 owo n _shyan_ s = abcdef s - n owo s", "",
                    "2\nabcd\n", 0},
        Script_case{"underscores", "_yan_ n = 1_000_000_000_000_000_000_000 n + 0 owo n", "",
                    "1000000000000000000000\n", 0},
        Script_case{"arabic_indic_digits", "_yan_ n = ١١١١١١١١١١١١١١١١١١١١١١١١١١١١١١ n + 0 owo n", "",
                    std::string(30, '1') + "\n", 0},
        // Lines read into an int: raw text without a prompt, an integer with one.
        Script_case{"read_line_40_digits", "_yan_ n = 0 uwu n n + 1 owo n", std::string(40, '9') + "\n",
                    ">>>1" + std::string(40, '0') + "\n", 0},
        Script_case{"prompted_read_squared", "_yan_ n = 0 uwu n (N:) n * n owo n", " -1111111111111111111111111 \n",
                    "N:1234567901234567901234567654320987654320987654321\n", 0},
        // Past the 64-bit range and back: counts are exact again after.
        Script_case{"max_plus_one_and_back",
                    "_yan_ n = 9223372036854775807 n + 1 owo n n - 1 owo n n - 9223372036854775804 owo n "
                    "_shyan_ s = abcdef s - n owo s",
                    "", "9223372036854775808\n9223372036854775807\n3\nabc\n", 0},
        Script_case{"min_minus_one_and_back", "_yan_ n = -9223372036854775808 n - 1 owo n n + 1 owo n", "",
                    "-9223372036854775809\n-9223372036854775808\n", 0},
        Script_case{"max_minus_minus_one", "_yan_ n = 9223372036854775807 n - -1 owo n", "", "9223372036854775808\n",
                    0},
        Script_case{"min_times_minus_one", "_yan_ n = -9223372036854775808 n * -1 owo n", "", "9223372036854775808\n",
                    0},
        Script_case{"square_just_over", "_yan_ n = 3037000500 n * n owo n", "", "9223372037000250000\n", 0},
        Script_case{"square_just_under", "_yan_ n = 3037000499 n * n owo n", "", "9223372030926249001\n", 0},
        Script_case{"two_to_64_and_back",
                    "_yan_ n = 4294967296 n * n owo n n - 18446744073709551614 owo n _shyan_ s = abcdef s / n owo s",
                    "", "18446744073709551616\n2\ncdef\n", 0},
        Script_case{"big_times_zero", "_yan_ n = 18446744073709551616 n * 0 owo n _shyan_ s = abc s / n owo s", "",
                    "0\nabc\n", 0},
        // Fractions used as int operands are cut to their exact integers.
        Script_case{"fraction_1e300", "_yan_ x = " + ten_to_300 + " x / 1 owo x x + 0 owo x", "",
                    "1e+300\n" + exact_1e300 + "\n", 0},
        Script_case{"fraction_minus_1e300", "_yan_ x = -" + ten_to_300 + " x / 1 owo x x * 1 owo x", "",
                    "-1e+300\n-" + exact_1e300 + "\n", 0},
        Script_case{"fraction_1e300_right", "_yan_ h = " + ten_to_300 + " h / 1 _yan_ y = 1 y + h owo y", "",
                    exact_1e300.substr(0, exact_1e300.size() - 1) + "1\n", 0},
        Script_case{"fraction_1e20", "_yan_ x = 100000000000000000000 x / 1 x + 0 owo x", "", "100000000000000000000\n",
                    0},
        Script_case{"fraction_two_to_63", "_yan_ x = 9223372036854775808 x / 1 owo x x + 0 owo x x - 1 owo x", "",
                    "9.223372036854776e+18\n9223372036854775808\n9223372036854775807\n", 0},
        Script_case{"fraction_minus_two_to_63", "_yan_ x = -9223372036854775808 x / 1 x + 0 owo x", "",
                    "-9223372036854775808\n", 0},
        Script_case{"fraction_1e300_count", "_yan_ h = " + ten_to_300 + " h / 1 _shyan_ s = abc s - h owo s owo (next)",
                    "", "\nnext\n", 0}),
    Name_of());

// A variable's own big integer updated where it lies: the digits printed
// before must not be printed again, a result back inside 64 bits must be
// a machine word again (a count of 1 repeats a text once, where a big one
// would be too large), a right operand that is the variable itself or its
// text's length reads the value before the update.
const std::string big = "1000000000000000000000000000007";

// A separate suite for updates of a variable that already holds a big integer, so these can be run
// by name apart from the plain arithmetic cases.
class Big_integer_in_place : public testing::TestWithParam<Script_case> {};
TEST_P(Big_integer_in_place, Runs) { Expect_case(GetParam()); }

// Most scripts start with an operation such as "x * 1" so that x holds a computed value before the
// step under test. For example, back_to_a_machine_word takes 10^30 + 6 from 10^30 + 7, leaving 1,
// and adding 9223372036854775806 then reaches the 64-bit maximum before the last step passes it.
// In by_text_length the text has length 4, so the endings go 07, 11, 44. The refused array operand
// ends the script with status 1, and the "owo x" after it prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Big_integer_in_place,
    testing::Values(
        Script_case{"digits_printed_before", "_yan_ x = " + big + " x + 0 owo x x * 3 owo x x + " + big +
                                                 " owo x x - 1 owo x",
                    "",
                    big + "\n3000000000000000000000000000021\n4000000000000000000000000000028\n"
                          "4000000000000000000000000000027\n",
                    0},
        Script_case{"back_to_a_machine_word",
                    "_yan_ x = " + big + " x * 1 x - 1000000000000000000000000000006 _shyan_ t = ab t * x owo t "
                                         "x + 9223372036854775806 owo x x + 1 owo x",
                    "", "ab\n9223372036854775807\n9223372036854775808\n", 0},
        Script_case{"to_zero_then_count", "_yan_ x = " + big + " x * 1 x * 0 _shyan_ t = ab t * x owo t x + 5 owo x",
                    "", "\n5\n", 0},
        Script_case{"times_itself", "_yan_ x = " + big + " x * x owo x x - x owo x", "",
                    "1000000000000000000000000000014000000000000000000000000000049\n0\n", 0},
        Script_case{"by_text_length", "_yan_ x = " + big + " x * 1 _shyan_ s = abcd x + s owo x x * s owo x", "",
                    "1000000000000000000000000000011\n4000000000000000000000000000044\n", 0},
        Script_case{"copy_of_the_value_kept", "_yan_ x = " + big + " x * 1 _yan_ y = 0 y + x x * 2 owo x owo y", "",
                    "2000000000000000000000000000014\n" + big + "\n", 0},
        Script_case{"printed_on_each_pass",
                    "_yan_ x = 99999999999999999999 _Glorp_ _Glorp_ x * 3 owo x _Qo_ _Qo_ owo x", "",
                    "299999999999999999997\n33333333333333\n899999999999999999991\n33333333333333\n"
                    "2699999999999999999973\n33333333333333\n8099999999999999999919\n8099999999999999999919\n",
                    0},
        Script_case{"arr_operand_refused", "_yan_ x = " + big + " x * 1 owo x _cheh_ a = q x * a owo x", "",
                    big + "\nError in *\n", 1}),
    Name_of());

// 2^e by square and multiply into p, and by e doublings into q; prints p,
// then the difference of the two.
std::string Two_to_the(unsigned e) {
  // Both start at 1, which is 2^0, so an exponent of 0 would need no steps at all and would still
  // print 1 and 0.
  std::string script = "_yan_ p = 1 _yan_ q = 1\n";
  // Goes from the highest bit to the lowest: each step squares p, which doubles its exponent, and
  // a set bit then adds one to it. For e = 5, binary 101, p goes 1, 2, 4, 16, 32.
  for (int bit = 31; bit >= 0; --bit) {
    // Skips the zeros above the highest set bit, where p is still 1 and squaring it would only add
    // useless script text. Zero bits below the highest one must still square.
    if ((e >> bit) == 0) continue;
    script += "p * p ";
    // For 33219 there are 16 squarings but only six of these doublings, as its binary form has six
    // ones.
    if ((e >> bit) & 1) script += "p * 2 ";
  }
  script += "\n";
  // The right operand is the variable being updated, so each line doubles q only if the old value
  // is read in full. This takes e steps against the few of p, which makes the two results
  // independent checks of each other.
  for (unsigned i = 0; i < e; ++i) script += "q + q\n";
  // p is printed before q is taken from it, as the subtraction overwrites it. The second line is 0
  // only when both ways agree in every digit.
  return script + "owo p q - p owo q\n";
}

// The expected digits come from GMP directly, not through the script, and are themselves checked
// by length and by their last twenty digits before the script is run.
TEST(Big_integer_ten_thousand_digits, Power_of_two) {
  mpz_t expected;
  mpz_init(expected);
  // 33219 is the largest exponent whose power of two still has 10000 digits: 33219 * log10(2) is
  // about 9999.92, and one more doubling would pass 10^10000.
  mpz_ui_pow_ui(expected, 2, 33219);
  // In base 10 mpz_sizeinbase gives the exact number of digits or one too many. The extra 1 leaves
  // room for the null that mpz_get_str writes; no room is needed for a sign, as the number is
  // positive.
  std::string digits(mpz_sizeinbase(expected, 10) + 1, '\0');
  mpz_get_str(digits.data(), 10, expected);
  // Cuts the string at the null, which removes the terminator and also the spare place when the
  // size was one too high. Without it the comparisons below would see trailing null characters.
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  // Done before the assertions, since a failing ASSERT returns from the test at once and would
  // skip a later clear.
  mpz_clear(expected);
  ASSERT_EQ(digits.size(), 10000u);
  // 2^33219 mod 10^20, from Python's pow(2, 33219, 10**20).
  ASSERT_EQ(digits.substr(10000 - 20), "52442462919131660288");

  const Glorp_run run = Run_glorp_script(Two_to_the(33219));
  // The run's output starts with this prefix on the same line as the first printed number, so the
  // expected text has to carry it. The 0 is the difference of the two powers.
  EXPECT_EQ(run.output, "File directory: " + digits + "\n0\n");
  EXPECT_EQ(run.status, 0);
}

// (10^10000 - 1)^2 = 10^20000 - 2 * 10^10000 + 1: 9999 nines, an 8,
// 9999 zeros and a 1.
TEST(Big_integer_ten_thousand_digits, Square_of_nines) {
  // The same pattern in small: 99 * 99 is 9801, one nine, an 8, one zero and a 1.
  const std::string nines(10000, '9');
  const Glorp_run run = Run_glorp_script("_yan_ n = " + nines + " n * n owo n");
  EXPECT_EQ(run.output, "File directory: " + std::string(9999, '9') + "8" + std::string(9999, '0') + "1\n");
  EXPECT_EQ(run.status, 0);
}

// Unit view of the border between a machine word and GMP.
std::string Decimal_text(const Integer& a) {
  // Append_integer adds to the end of a string, so starting from an empty one leaves just this
  // number's digits.
  std::string out;
  Append_integer(out, a);
  return out;
}

// Operands and result are decimal text because many of them do not fit in an int64_t. The result
// must be in plain form, with no leading zeros or plus sign: it is compared character by
// character, and its first character decides the expected sign.
struct Border_case {
  const char* name;
  // The three operations tested share this signature, so one test body can run them all.
  Integer (*operation)(const Integer&, const Integer&);
  const char* a;
  const char* b;
  const char* result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Border_case. Without it a failing case would be shown as raw bytes.
void PrintTo(const Border_case& c, std::ostream* os) { *os << c.name; }

class Big_integer_border : public testing::TestWithParam<Border_case> {};

// The exact result, and a clamped value that is exact whenever the result
// fits in 64 bits (counts rely on it), whichever form the operands had.
TEST_P(Big_integer_border, Exact_and_clamped) {
  const Border_case& c = GetParam();
  // Both operands are built from text by the same call, whether they fit in 64 bits or not, and
  // the operation has to cope with either form.
  const Integer result = c.operation(Decimal(c.a), Decimal(c.b));
  EXPECT_EQ(Decimal_text(result), c.result);
  const std::string text = c.result;
  int64_t fits = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), fits);
  // A number outside the range makes from_chars report an error. The check on the pointer also
  // demands that the whole text was read, not just digits at its start.
  const bool in_64_bits = parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size();
  // A result out of range is expected at the end nearest to it: 9223372036854775808 clamps to
  // INT64_MAX and -18446744073709551616 to INT64_MIN, while -3 stays -3.
  const int64_t clamped = in_64_bits ? fits : (text[0] == '-' ? INT64_MIN : INT64_MAX);
  EXPECT_EQ(Integer_clamped(result), clamped);
  EXPECT_EQ(Integer_sign(result), text == "0" ? 0 : (text[0] == '-' ? -1 : 1));
}

// The range is crossed both ways at both ends. 3037000499 is the largest integer whose square fits
// in 64 bits, so it and its successor sit on either side of the overflow check. Subtracting 2^64 -
// 2 from 2^64 gives 2, a small result from two operands that are both too big for a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, Big_integer_border,
    testing::Values(
        Border_case{"max_plus_one", Integer_add, "9223372036854775807", "1", "9223372036854775808"},
        Border_case{"back_below_max", Integer_subtract, "9223372036854775808", "1", "9223372036854775807"},
        Border_case{"min_minus_one", Integer_subtract, "-9223372036854775808", "1", "-9223372036854775809"},
        Border_case{"back_to_min", Integer_add, "-9223372036854775809", "1", "-9223372036854775808"},
        Border_case{"max_plus_min", Integer_add, "9223372036854775807", "-9223372036854775808", "-1"},
        Border_case{"min_times_minus_one", Integer_multiply, "-9223372036854775808", "-1", "9223372036854775808"},
        Border_case{"square_just_over", Integer_multiply, "3037000500", "3037000500", "9223372037000250000"},
        Border_case{"square_just_under", Integer_multiply, "3037000499", "3037000499", "9223372030926249001"},
        Border_case{"big_minus_big_small", Integer_subtract, "18446744073709551616", "18446744073709551614", "2"},
        Border_case{"big_minus_itself", Integer_subtract, "18446744073709551616", "18446744073709551616", "0"},
        Border_case{"big_times_zero", Integer_multiply, "18446744073709551616", "0", "0"},
        Border_case{"big_plus_negative_big", Integer_add, "-18446744073709551616", "18446744073709551613", "-3"},
        Border_case{"product_below_min", Integer_multiply, "-4294967296", "4294967296", "-18446744073709551616"}),
    Name_of());

// The result is a std::string, not a pointer, because one case joins "-" to exact_1e300 and a
// pointer into that temporary would dangle.
struct Cut_case {
  const char* name;
  double value;
  std::string result;
};

// Shows only the name, which keeps a result of hundreds of digits out of the parameter's
// description.
void PrintTo(const Cut_case& c, std::ostream* os) { *os << c.name; }

class Big_integer_from_fraction : public testing::TestWithParam<Cut_case> {};

// Cutting goes toward zero, not down: -3.5 gives -3, and -0.5 and -0.0 give "0" without a minus
// sign. The hexadecimal value below 2^63 is the last double before it, 2^63 - 1024. 2^63 itself no
// longer fits in an int64_t, though -2^63 does.
TEST_P(Big_integer_from_fraction, Cut_toward_zero) {
  EXPECT_EQ(Decimal_text(Integer_from_double(GetParam().value)), GetParam().result);
}

// Expected values are Python's int() of the same doubles.
INSTANTIATE_TEST_SUITE_P(Cases, Big_integer_from_fraction,
                         testing::Values(Cut_case{"three_and_a_half", 3.5, "3"},
                                         Cut_case{"minus_three_and_a_half", -3.5, "-3"},
                                         Cut_case{"minus_half", -0.5, "0"}, Cut_case{"minus_zero", -0.0, "0"},
                                         Cut_case{"below_two_to_63", 0x1.fffffffffffffp+62, "9223372036854774784"},
                                         Cut_case{"two_to_63", 0x1p+63, "9223372036854775808"},
                                         Cut_case{"minus_two_to_63", -0x1p+63, "-9223372036854775808"},
                                         Cut_case{"ten_to_20", 1e20, "100000000000000000000"},
                                         Cut_case{"ten_to_300", 1e300, exact_1e300},
                                         Cut_case{"minus_ten_to_300", -1e300, "-" + exact_1e300}),
                         Name_of());

}  // namespace

// The decimal form of machine-word integers, written two and four digits
// at a time, against the standard library's: every length of number, the
// borders of each length, zero and both ends of the range.
TEST(Small_decimal, Matches_to_chars) {
  // Values picked by hand: both ends of the range with their neighbours, and the numbers around
  // 2^32. INT64_MIN matters because its magnitude has no positive int64_t.
  std::vector<int64_t> values = {0, 1, -1, 9, -9, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1,
                                 4294967295, 4294967296, -4294967296};
  // For power 100 this adds 99, 100, 101 and 999, each with its negative. The bound keeps 10 *
  // power from overflowing: the last pass has power 10^17 and adds 10^18 - 1. Values that come up
  // twice do no harm.
  for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10)
    for (const int64_t v : {power - 1, power, power + 1, 10 * power - 1})
      values.insert(values.end(), {v, -v});
  // A fixed seed gives the same values on every run, so a failure can be repeated. The state is
  // unsigned because the multiplication below is meant to wrap modulo 2^64, which would be
  // undefined for a signed type.
  uint64_t state = 12345;
  // The shift is taken from the low six bits of the state, so it stays within 0 to 63. With this
  // multiplier and an odd increment those bits go through all 64 values in every 64 steps, so each
  // shift comes up over 1500 times. The cast to a signed type before the shift keeps the sign,
  // which gives negative numbers of every length too.
  for (int i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Every bit length, not only the long ones.
    values.push_back(static_cast<int64_t>(state) >> (state % 64));
  }
  for (const int64_t v : values) {
    // The longest value, INT64_MIN, takes 20 characters with its sign, so to_chars has room for
    // every value and its error code need not be looked at.
    char expected[24];
    const auto expected_end = std::to_chars(expected, expected + sizeof expected, v).ptr;
    char got[max_small_decimal];
    // The writer returns the end of what it wrote. The length is taken from that pointer, so the
    // comparison does not depend on a terminating null.
    const char* got_end = Write_small_decimal(got, v);
    // ASSERT stops at the first mismatch and prints the value, where EXPECT could report many
    // thousands of them.
    ASSERT_EQ(std::string_view(got, static_cast<size_t>(got_end - got)),
              std::string_view(expected, static_cast<size_t>(expected_end - expected)))
        << v;
  }
}
