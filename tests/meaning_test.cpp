// The operator's meaning on values alone (arith/meaning.h), as a caller
// that keeps no variables builds its operands: integers of any size, texts
// of its own, values converted to an int operand. Each row is an operator,
// two operands and the result's display form or the fault's code.
#include <gtest/gtest.h>

#include <string>

#include "arith/fraction.h"
#include "arith/meaning.h"

namespace {

// An operand written as its type name's first letter and its value:
// "i:7", "s:abc", "a:x".
Operand Operand_of(const std::string& written) {
  const std::string value = written.substr(2);
  switch (written[0]) {
    case 'i': {
      Integer integer;
      EXPECT_TRUE(Parse_integer(value, integer)) << written;
      return Int_operand(integer);
    }
    case 's': return Text_operand(Type_name::str_type, Text_from_bytes(value));
    default: return Text_operand(Type_name::arr_type, Text_from_bytes(value));
  }
}

// The display form of a result.
std::string Shown(const Value& v) {
  std::string out;
  switch (v.kind) {
    case Value_kind::small: return std::to_string(Small_of(v));
    case Value_kind::big: return Big_integer_digits(Big_of(v));
    case Value_kind::fraction: Append_fraction(out, Fraction_of(v)); return out;
    case Value_kind::text: return std::string(Text_bytes(Cell_of(v).text));
    case Value_kind::word:
    case Value_kind::number_word: break;
  }
  return "a word";  // the core never makes one
}

struct Meaning_case {
  const char* name;
  Operator op;
  std::string a, b;
  std::string result;  // the display form, or "fault:" and the code's name
};

void PrintTo(const Meaning_case& c, std::ostream* os) { *os << c.name; }

class Meaning : public testing::TestWithParam<Meaning_case> {};

TEST_P(Meaning, Gives_the_result_or_the_fault) {
  const Meaning_case& c = GetParam();
  const Operand a = Operand_of(c.a), b = Operand_of(c.b);
  Value result;
  const Fault fault = Operate(c.op, a, b, result);
  EXPECT_EQ(fault.ok ? Shown(result) : "fault:" + std::string(Fault_name(fault.code)), c.result);
}

constexpr Operator plus = Operator::plus, minus = Operator::minus, times = Operator::times,
                   divide = Operator::divide;

INSTANTIATE_TEST_SUITE_P(
    Cases, Meaning,
    testing::Values(
        Meaning_case{"sum", plus, "i:7", "i:5", "12"},
        Meaning_case{"sum_past_64_bits", plus, "i:9223372036854775807", "i:1", "9223372036854775808"},
        Meaning_case{"difference_back_to_64_bits", minus, "i:9223372036854775808", "i:1", "9223372036854775807"},
        Meaning_case{"product_past_64_bits", times, "i:4294967296", "i:4294967296", "18446744073709551616"},
        Meaning_case{"quotient", divide, "i:7", "i:-4", "-1.75"},
        // The exact quotient rounded once, where two doubles would not do.
        Meaning_case{"quotient_rounded_once", divide, "i:6255513580044802834", "i:3127756790022401605",
                     "1.9999999999999998"},
        Meaning_case{"quotient_too_large", divide, "i:1" + std::string(400, '0'), "i:1", "fault:result_too_large"},
        Meaning_case{"division_by_zero", divide, "i:1", "i:0", "fault:division_by_zero"},
        Meaning_case{"division_by_an_empty_text", divide, "i:1", "s:", "fault:division_by_zero"},
        Meaning_case{"int_and_length", plus, "i:7", "s:hello", "12"},
        Meaning_case{"spaces_appended", plus, "s:abc", "i:2", "abc  "},
        Meaning_case{"no_spaces_for_a_negative", plus, "s:abc", "i:-2", "abc"},
        Meaning_case{"last_cut", minus, "s:abc", "i:1", "ab"},
        Meaning_case{"all_cut", minus, "s:abc", "i:3", ""},
        Meaning_case{"nothing_cut_for_a_negative", minus, "s:abc", "i:-2", "abc"},
        Meaning_case{"repeated", times, "s:ab", "i:3", "ababab"},
        Meaning_case{"repeated_no_times", times, "s:ab", "i:-1", ""},
        Meaning_case{"first_cut", divide, "s:abc", "i:1", "bc"},
        Meaning_case{"too_short", divide, "s:abc", "i:3", "fault:too_short"},
        Meaning_case{"last_kept_for_a_negative", divide, "s:abc", "i:-2", "bc"},
        Meaning_case{"all_kept_past_the_length", divide, "s:abc", "i:-5", "abc"},
        Meaning_case{"characters_not_bytes", divide, "s:\xc3\xa9\xe6\x97\xa5x", "i:1", "\xe6\x97\xa5x"},
        Meaning_case{"texts_joined", plus, "s:ab", "s:cd", "abcd"},
        Meaning_case{"repeated_by_a_length", times, "s:abc", "s:xy", "abcabc"},
        Meaning_case{"texts_refused_by_minus", minus, "s:ab", "s:cd", "fault:refused_types"},
        Meaning_case{"texts_refused_by_divide", divide, "s:ab", "s:cd", "fault:killer_bee"},
        Meaning_case{"arr_refused", plus, "a:ab", "i:1", "fault:refused_types"},
        Meaning_case{"arr_refused_by_divide", divide, "i:1", "a:ab", "fault:killer_bee"},
        Meaning_case{"repeat_too_large", times, "s:ab", "i:999999999999", "fault:result_too_large"},
        Meaning_case{"repeat_by_a_huge_count", times, "s:ab", "i:1" + std::string(30, '0'), "fault:result_too_large"}),
    [](const testing::TestParamInfo<Meaning_case>& info) { return std::string(info.param.name); });

// What a value counts for as an int operand.
TEST(Meaning_conversion, Cuts_fractions_and_reads_texts_by_the_integer_rule) {
  const auto Converted = [](const Value& v) {
    Integer out;
    const Fault fault = Convert_value(v, out);
    if (!fault.ok) return "fault:" + std::string(Fault_name(fault.code)) + " " + std::string(std::string_view(fault.text));
    std::string shown;
    Append_integer(shown, out);
    return shown;
  };
  EXPECT_EQ(Converted(Fraction_value(3.5)), "3");
  EXPECT_EQ(Converted(Fraction_value(-3.5)), "-3");
  EXPECT_EQ(Converted(Fraction_value(1e20)), "100000000000000000000");
  EXPECT_EQ(Converted(Text_value(Text_from_bytes(" 1_000 "))), "1000");
  EXPECT_EQ(Converted(Text_value(Text_from_bytes("1__0"))), "fault:not_an_integer 1__0");
}

}  // namespace
