// The operator statement end to end: every cell of the operator table,
// counts at and past a text's ends, operand resolution, the shape of the
// statement in the word list, and every operator error line.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

// Most cases start from an int x holding 7 and a str s holding abc.
const std::string xs = "_yan_ x = 7 _shyan_ s = abc ";

// An empty str e, made by cutting its only character.
const std::string empty_e = "_shyan_ e = q e - 1 ";

// A 401-digit 10^400: too large for a double.
const std::string ten_to_400 = "1" + std::string(400, '0');

// The tables below group end-to-end script runs under one test.
class Operator : public testing::TestWithParam<Script_case> {};
TEST_P(Operator, Runs) { Expect_case(GetParam()); }

// The table's cells outside the design's worked examples (those are below).
INSTANTIATE_TEST_SUITE_P(
    Cell, Operator,
    testing::Values(
        // int, int
        Script_case{"int_plus_int", xs + "x + 5 owo x", "", "12\n", 0},
        Script_case{"int_minus_int", xs + "x - 10 owo x", "", "-3\n", 0},
        Script_case{"int_times_int", xs + "x * -3 owo x", "", "-21\n", 0},
        Script_case{"int_divide_int", xs + "x / -4 owo x", "", "-1.75\n", 0},
        Script_case{"int_divide_int_whole", xs + "x / 7 owo x", "", "1.0\n", 0},
        Script_case{"int_times_itself", xs + "x * x owo x x / x owo x", "", "49\n1.0\n", 0},
        Script_case{"int_int_variables", xs + "_yan_ y = 5 x * y owo x owo y", "", "35\n5\n", 0},
        // str, str
        Script_case{"str_plus_str_variable", xs + "_shyan_ t = de s + t owo s owo t", "", "abcde\nde\n", 0},
        Script_case{"str_plus_itself", xs + "s + s owo s", "", "abcabc\n", 0},
        Script_case{"str_times_itself", xs + "s * s owo s", "", "abcabcabc\n", 0},
        // A str variable holding digits counts its characters.
        Script_case{"str_times_str_of_digits", xs + "_shyan_ t = 12 s * t owo s", "", "abcabc\n", 0},
        Script_case{"str_minus_str_variable", xs + "_shyan_ t = 1 s - t owo (after)", "", "Error in -\n", 1},
        Script_case{"str_divide_str_variable", xs + "_shyan_ t = 1 s / t owo (after)", "", "Error in / Killer Bee\n",
                    1},
        // str, int
        Script_case{"str_times_int", xs + "s * 3 owo s", "", "abcabcabc\n", 0},
        Script_case{"str_divide_int_variable", xs + "_yan_ n = 2 s / n owo s owo n", "", "c\n2\n", 0},
        Script_case{"str_minus_int_variable", xs + "_yan_ n = 2 s - n owo s", "", "a\n", 0},
        // int, str
        Script_case{"int_minus_str", xs + "x - hello owo x", "", "2\n", 0},
        Script_case{"int_divide_str", xs + "x / abcd owo x", "", "1.75\n", 0},
        Script_case{"int_divide_str_repeating", xs + "x / abc owo x", "", "2.3333333333333335\n", 0},
        Script_case{"int_minus_str_variable", xs + "x - s owo x", "", "4\n", 0},
        Script_case{"int_plus_word_no_integer", xs + "x + 1.5 owo x", "", "10\n", 0},
        // Texts that share bytes keep their own values as they grow.
        Script_case{"shared_texts_grow_apart", "_shyan_ s = ab s + c _shyan_ t = q t - 1 t + s s + d t + z owo s owo t",
                    "", "abcd\nabcz\n", 0},
        Script_case{"shared_texts_grow_in_place",
                    "_shyan_ s = ab s + c _shyan_ t = q t - 1 t + s t * 2 s + d owo s owo t s / 1 s + s owo s owo t",
                    "", "abcd\nabcabc\nbcdbcd\nabcabc\n", 0},
        // Cuts of a line read, grown again by repetition, padding and itself.
        Script_case{"cut_line_grows", "_shyan_ s = q uwu s s / 1 s * 3 owo s s / 2 s + 2 s + s owo s s - 1 s * 2 owo s",
                    "x日bc\n", ">>>日bc日bc日bc\nc日bc日bc  c日bc日bc  \nc日bc日bc  c日bc日bc c日bc日bc  c日bc日bc \n",
                    0}),
    Name_of());

// The worked examples of the operators, each after the same declarations.
INSTANTIATE_TEST_SUITE_P(
    Example, Operator,
    testing::Values(Script_case{"half_then_cut", xs + "x / 2 owo x x + 1 owo x", "", "3.5\n4\n", 0},
                    Script_case{"whole_fraction", xs + "_yan_ y = 6 y / 3 owo y", "", "2.0\n", 0},
                    Script_case{"pad", xs + "s + 2 owo s", "", "abc  \n", 0},
                    Script_case{"cut_last", xs + "s - 1 owo s", "", "ab\n", 0},
                    Script_case{"cut_first", xs + "s / 1 owo s", "", "bc\n", 0},
                    Script_case{"repeat", xs + "s * 2 owo s", "", "abcabc\n", 0},
                    Script_case{"repeat_by_length", xs + "s * xy owo s", "", "abcabc\n", 0},
                    Script_case{"concatenate", xs + "s + def owo s", "", "abcdef\n", 0},
                    Script_case{"minus_two_texts", xs + "s - def owo (after)", "", "Error in -\n", 1},
                    Script_case{"divide_two_texts", xs + "s / def owo (after)", "", "Error in / Killer Bee\n", 1},
                    Script_case{"too_short", xs + "s / 3 owo (after)", "",
                                "Error in /: _shyan_ variable is too short\n", 1},
                    Script_case{"pad_negative", xs + "s + -2 owo s", "", "abc\n", 0},
                    Script_case{"repeat_negative", xs + "s * -1 owo s", "", "\n", 0},
                    Script_case{"cut_last_negative", xs + "s - -2 owo s", "", "abc\n", 0},
                    Script_case{"cut_first_negative", xs + "s / -2 owo s", "", "bc\n", 0},
                    Script_case{"cut_first_negative_past_length", xs + "s / -5 owo s", "", "abc\n", 0},
                    Script_case{"plus_length", xs + "x + hello owo x", "", "12\n", 0},
                    Script_case{"times_length_with_parentheses", xs + "x * (ab) owo x", "", "28\n", 0},
                    Script_case{"variable_named_5", xs + "_yan_ 5 = 9 x + 5 owo x", "", "16\n", 0},
                    Script_case{"indirection", xs + "_yan_ z = x owo z z + 0 owo z", "", "x\n7\n", 0},
                    Script_case{"read_text_computes", xs + "_yan_ n = 0 uwu n n + 1 owo n", "12\n", ">>>13\n", 0},
                    Script_case{"right_word_consumed", xs + "x + owo owo x", "", "10\n", 0},
                    Script_case{"arr_operand", xs + "_cheh_ c = 5 x + c owo (after)", "", "Error in +\n", 1}),
    Name_of());

// A text and an integer count: zero, negative, at and past the length,
// and counts far outside 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Count, Operator,
    testing::Values(
        Script_case{"pad_zero", xs + "s + 0 owo s", "", "abc\n", 0},
        Script_case{"pad_huge_negative", xs + "s + -99999999999999999999 owo s", "", "abc\n", 0},
        Script_case{"cut_last_zero", xs + "s - 0 owo s", "", "abc\n", 0},
        Script_case{"cut_last_two", xs + "s - 2 owo s", "", "a\n", 0},
        Script_case{"cut_last_all", xs + "s - 3 owo s owo (next)", "", "\nnext\n", 0},
        Script_case{"cut_last_past_length", xs + "s - 5 owo s owo (next)", "", "\nnext\n", 0},
        Script_case{"cut_last_huge", xs + "s - 99999999999999999999 owo s", "", "\n", 0},
        Script_case{"cut_last_huge_negative", xs + "s - -99999999999999999999 owo s", "", "abc\n", 0},
        Script_case{"cut_all_then_use", xs + "s - 3 s + def owo s", "", "def\n", 0},
        Script_case{"repeat_once", xs + "s * 1 owo s", "", "abc\n", 0},
        Script_case{"repeat_zero", xs + "s * 0 owo s", "", "\n", 0},
        Script_case{"repeat_huge_negative", xs + "s * -99999999999999999999 owo s", "", "\n", 0},
        Script_case{"cut_first_zero", xs + "s / 0 owo s", "", "abc\n", 0},
        Script_case{"cut_first_two", xs + "s / 2 owo s", "", "c\n", 0},
        Script_case{"cut_first_past_length", xs + "s / 4 owo (after)", "",
                    "Error in /: _shyan_ variable is too short\n", 1},
        Script_case{"cut_first_huge", xs + "s / 99999999999999999999 owo (after)", "",
                    "Error in /: _shyan_ variable is too short\n", 1},
        // Counts past 32 bits are not cut down to 32.
        Script_case{"cut_last_past_32_bits", xs + "s - 4294967297 owo s", "", "\n", 0},
        Script_case{"cut_first_past_32_bits", xs + "s / 4294967297 owo (after)", "",
                    "Error in /: _shyan_ variable is too short\n", 1},
        Script_case{"keep_last_past_32_bits", xs + "s / -4294967297 owo s", "", "abc\n", 0},
        Script_case{"repeat_negative_past_32_bits", xs + "s * -4294967297 owo s", "", "\n", 0},
        Script_case{"cut_first_minus_one", xs + "s / -1 owo s", "", "c\n", 0},
        Script_case{"cut_first_minus_length", xs + "s / -3 owo s", "", "abc\n", 0},
        Script_case{"cut_first_huge_negative", xs + "s / -99999999999999999999 owo s", "", "abc\n", 0},
        // The empty text.
        Script_case{"empty_pad", empty_e + "e + 2 owo e", "", "  \n", 0},
        Script_case{"empty_cut_last_zero", empty_e + "e - 0 owo e owo (next)", "", "\nnext\n", 0},
        Script_case{"empty_repeat", empty_e + "e * 5 owo e", "", "\n", 0},
        Script_case{"empty_repeat_huge", empty_e + "e * 99999999999999999999 owo e owo (next)", "", "\nnext\n", 0},
        Script_case{"empty_cut_first_negative", empty_e + "e / -1 owo e", "", "\n", 0},
        Script_case{"empty_cut_first_zero", empty_e + "e / 0 owo (after)", "",
                    "Error in /: _shyan_ variable is too short\n", 1},
        // A fraction count is cut toward zero: 2.5 counts 2, -2.5 counts -2.
        Script_case{"fraction_count", "_yan_ h = 5 h / 2 _shyan_ t = abcdef t - h owo t", "", "abcd\n", 0},
        Script_case{"negative_fraction_count", "_yan_ h = -5 h / 2 _shyan_ t = abcdef t / h owo t", "", "ef\n", 0}),
    Name_of());

std::string Times(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Lengths, cuts and repetition count code points, never bytes. u has four
// characters of two, three, three and four bytes.
const std::string u4 = xs + "_shyan_ u = é日本😀 ";

INSTANTIATE_TEST_SUITE_P(
    Characters, Operator,
    testing::Values(Script_case{"cut_last_one", u4 + "u - 1 owo u", "", "é日本\n", 0},
                    Script_case{"cut_last_three", u4 + "u - 3 owo u", "", "é\n", 0},
                    Script_case{"cut_last_all", u4 + "u - 4 owo u owo (next)", "", "\nnext\n", 0},
                    Script_case{"cut_first_one", u4 + "u / 1 owo u", "", "日本😀\n", 0},
                    Script_case{"cut_first_three", u4 + "u / 3 owo u", "", "😀\n", 0},
                    Script_case{"cut_first_all", u4 + "u / 4 owo (after)", "",
                                "Error in /: _shyan_ variable is too short\n", 1},
                    Script_case{"keep_last_one", u4 + "u / -1 owo u", "", "😀\n", 0},
                    Script_case{"keep_last_three", u4 + "u / -3 owo u", "", "日本😀\n", 0},
                    Script_case{"pad", u4 + "u + 1 owo u", "", "é日本😀 \n", 0},
                    Script_case{"repeat", u4 + "u * 2 owo u", "", "é日本😀é日本😀\n", 0},
                    Script_case{"int_plus_length", u4 + "x + u owo x", "", "11\n", 0},
                    Script_case{"int_times_word_length", u4 + "x * 日本 owo x", "", "14\n", 0},
                    Script_case{"int_divide_emoji", u4 + "x / 😀 owo x", "", "7.0\n", 0},
                    Script_case{"repeat_by_word_length", u4 + "s * 日本 owo s", "", "abcabc\n", 0},
                    Script_case{"repeat_multibyte_by_length", "_shyan_ v = é v * 日本 owo v", "", "éé\n", 0},
                    Script_case{"concatenate", u4 + "s + 日本 owo s", "", "abc日本\n", 0},
                    // A thumb with a skin tone is two code points.
                    Script_case{"emoji_with_modifier", u4 + "x + 👍🏽 owo x", "", "9\n", 0},
                    // e and a combining acute accent: two code points.
                    // Long words, cut through the index of the script's code points.
                    Script_case{"long_word_cut_first", "_shyan_ v = " + Times("é", 700) + Times("a", 700) +
                                    " v / 701 owo v v - 600 owo v", "", Times("a", 699) + "\n" + Times("a", 99) + "\n", 0},
                    Script_case{"long_word_keep_last", "_shyan_ v = " + Times("日", 1500) + "b v / -1 owo v v + 1 owo v", "",
                                "b\nb \n", 0},
                    Script_case{"combining_mark", "_shyan_ w = e\xcc\x81 w - 1 owo w", "", "e\n", 0},
                    Script_case{"line_read", "_shyan_ r = q uwu r r / 1 owo r", "日本語\n", ">>>本語\n", 0}),
    Name_of());

const char* Keep(std::string text) {
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text)).c_str();
}

// Every pair with an arr operand, with each operator: the operator's line
// and the end of the run, whatever the arr holds.
std::vector<Script_case> Arr_cases() {
  struct Op {
    const char* word;
    const char* name;
    const char* line;
  };
  const Op ops[] = {{"+", "plus", "Error in +\n"},
                    {"-", "minus", "Error in -\n"},
                    {"*", "times", "Error in *\n"},
                    {"/", "divide", "Error in / Killer Bee\n"}};
  struct Pair {
    const char* left;
    const char* right;
    const char* name;
  };
  const Pair pairs[] = {{"c", "1", "arr_int"},          {"c", "n", "arr_int_variable"}, {"c", "hello", "arr_str"},
                        {"c", "s", "arr_str_variable"}, {"c", "d", "arr_arr"},          {"c", "c", "arr_itself"},
                        {"x", "c", "int_arr"},          {"s", "c", "str_arr"}};
  std::vector<Script_case> cases;
  for (const Op& op : ops)
    for (const Pair& pair : pairs)
      cases.push_back(Script_case{Keep(std::string(pair.name) + "_" + op.name),
                                  xs + "_yan_ n = 2 _cheh_ c = 5 _cheh_ d = q owo (before) " + pair.left + " " +
                                      op.word + " " + pair.right + " owo (after)",
                                  "", std::string("before\n") + op.line, 1});
  return cases;
}

// Texts that two variables share, changed in place where only one holds
// them: the other keeps its value.
INSTANTIATE_TEST_SUITE_P(
    Shared_texts, Operator,
    testing::Values(
        Script_case{"append_to_a_shared_word", "_shyan_ t = ab _shyan_ u = x u - 1 u + t u + cd t + ef owo t owo u", "",
                    "abef\nabcd\n", 0},
        Script_case{"append_to_a_shared_buffer", "_shyan_ t = a t + b _shyan_ u = x u - 1 u + t u + c t + d owo t owo u",
                    "", "abd\nabc\n", 0},
        Script_case{"cut_a_shared_buffer", "_shyan_ t = abc t + d _shyan_ u = x u - 1 u + t u - 1 t + e owo t owo u", "",
                    "abcde\nabc\n", 0},
        Script_case{"cut_then_grow_alone", "_shyan_ t = abc t + d t - 2 t + x owo t", "", "abx\n", 0},
        Script_case{"append_itself", "_shyan_ s = ab s + c s + s s + s owo s", "", "abcabcabcabc\n", 0},
        Script_case{"pad_and_keep_last", "_shyan_ s = ab s + 2 s / -3 s + z owo s", "", "b  z\n", 0}),
    Name_of());

INSTANTIATE_TEST_SUITE_P(Arr, Operator, testing::ValuesIn(Arr_cases()), Name_of());

// How each operand's type and value are settled.
INSTANTIATE_TEST_SUITE_P(
    Resolution, Operator,
    testing::Values(
        // Words that are no variable: int exactly when the integer rule takes them.
        Script_case{"word_with_underscore", xs + "x + 1_000 owo x", "", "1007\n", 0},
        Script_case{"word_with_double_underscore", xs + "x + 1__0 owo x", "", "11\n", 0},
        Script_case{"word_with_plus_sign", xs + "x + +3 owo x", "", "10\n", 0},
        Script_case{"word_with_leading_zeros", xs + "x + 007 owo x", "", "14\n", 0},
        Script_case{"word_minus_zero", xs + "x * -0 owo x", "", "0\n", 0},
        Script_case{"word_arabic_indic_digit", xs + "x + ٣ owo x", "", "10\n", 0},
        Script_case{"word_fullwidth_digits", xs + "x + １２ owo x", "", "19\n", 0},
        // A variable's name means the variable, whatever it looks like.
        Script_case{"str_variable_named_5", xs + "_shyan_ 5 = ab x + 5 owo x", "", "9\n", 0},
        Script_case{"left_variable_named_5", "_yan_ 5 = 9 5 + 1 owo 5", "", "10\n", 0},
        Script_case{"variable_named_parenthesised", xs + "_shyan_ (a) = xyz x + (a) owo x", "", "10\n", 0},
        // Declared int texts read by the integer rule; the display changes
        // once the variable holds a computed integer.
        Script_case{"declared_leading_zeros", "_yan_ y = 007 owo y y + 0 owo y", "", "007\n7\n", 0},
        Script_case{"declared_plus_sign", "_yan_ y = +7 y * 2 owo y", "", "14\n", 0},
        // One step of indirection through a variable's name.
        Script_case{"indirection_right", xs + "_yan_ z = x _yan_ y = 1 y + z owo y owo z", "", "8\nx\n", 0},
        Script_case{"indirection_as_count", xs + "_yan_ z = x _shyan_ t = abcdefghij t - z owo t", "", "abc\n", 0},
        Script_case{"indirection_to_str", "_shyan_ t = 12 _yan_ z = t z + 1 owo z", "", "13\n", 0},
        Script_case{"indirection_to_arr", "_cheh_ c = 5 _yan_ z = c z + 1 owo z", "", "6\n", 0},
        Script_case{"indirection_to_fraction", xs + "x / 2 _yan_ z = x z + 0 owo z", "", "3\n", 0},
        Script_case{"indirection_before_own_value", "_yan_ 12 = 5 _yan_ z = 12 z + 0 owo z", "", "5\n", 0},
        // What a text names is looked up again at every use: a declaration
        // can make it name a variable between two uses.
        Script_case{"named_after_first_use", "_yan_ acc = 0 _yan_ k = 5 acc + k _yan_ 5 = 10 acc + k owo acc", "",
                    "15\n", 0},
        // The same where the statement has run before with k's number:
        // a name that reads as an integer, declared later, changes it.
        Script_case{"number_word_named_on_first_pass",
                    "_yan_ k = 5 _yan_ acc = 1 _yan_ p = 1 _yan_ m = 1 acc + 1 p + 1 m + 1 _Glorp_ acc + k p * k m - k "
                    "owo acc owo p owo m _yan_ 5 = 100 _Qo_",
                    "", "7\n10\n-3\n33333333333333\n107\n1000\n-103\n", 0},
        Script_case{"number_word_other_name_integer",
                    "_yan_ k = 5 _yan_ acc = 1 acc + 1 _Glorp_ acc + k owo acc _yan_ 05 = 100 _Qo_", "",
                    "7\n33333333333333\n12\n", 0},
        // A quotient by a count, run again: in place once the value is
        // the variable's own (a cut text, a small integer), through the
        // general path before; a text that another variable shares is
        // not cut under it.
        Script_case{"quotient_by_count_again",
                    "_yan_ x = 9 _shyan_ s = abcdef _Glorp_ x / 2 s / 1 _shyan_ t = q t + s owo x owo s _Qo_ owo t",
                    "", "4.5\nbcdef\n33333333333333\n2.0\ncdef\nqcdef\n", 0},
        Script_case{"quotient_cuts_a_text_whose_bytes_are_shared",
                    "_shyan_ s = abcdef s / 1 _shyan_ t = q t - 1 t + s s / 2 owo s owo t", "", "def\nbcdef\n", 0},
        Script_case{"read_text_named_after_first_use",
                    "_yan_ t = 0 _yan_ n = 0 uwu n t + n owo t _yan_ 12 = 100 t + n owo t n + 1 owo n", "12\n",
                    ">>>12\n112\n101\n", 0},
        Script_case{"lengths_of_str_variables", "_yan_ n = 0 _shyan_ s = 日本 _shyan_ u = ab u + c n + s n + u owo n",
                    "", "5\n", 0},
        Script_case{"read_text_that_is_a_word", "_yan_ t = 1 _yan_ n = 0 _yan_ y = 7 uwu n t + n t + n owo t", "y\n",
                    ">>>15\n", 0},
        Script_case{"read_text_read_again", "_yan_ t = 0 _yan_ n = 0 uwu n t + n uwu n t + n owo t", "12\n30\n",
                    ">>>>>>42\n", 0},
        Script_case{"own_value_when_named_fails", "_yan_ 12 = abc _yan_ z = 12 z + 1 owo z", "", "13\n", 0},
        Script_case{"indirection_one_step_only", "_yan_ a = 3 _yan_ b = a _yan_ c = b c + 0 owo (after)", "",
                    "Error in +: b is not an integer\n", 1},
        Script_case{"indirection_to_itself", "_yan_ z = z z + 1 owo (after)", "", "Error in +: z is not an integer\n",
                    1},
        // A fraction as an int operand is cut toward zero.
        Script_case{"fraction_cut", xs + "x / 2 x + 0 owo x", "", "3\n", 0},
        Script_case{"negative_fraction_cut", "_yan_ m = -7 m / 2 owo m m + 0 owo m", "", "-3.5\n-3\n", 0},
        Script_case{"fraction_right_operand", "_yan_ h = 7 h / 2 _yan_ y = 10 y - h owo y owo h", "", "7\n3.5\n", 0},
        Script_case{"fraction_divided_again", xs + "x / 2 x / 2 owo x", "", "1.5\n", 0},
        Script_case{"fraction_by_fraction", "_yan_ x = 3 x / 2 _yan_ h = 5 h / 2 x / h owo x", "", "0.5\n", 0},
        Script_case{"negative_zero_fraction_cut", "_yan_ x = 0 x / -5 owo x x + 0 owo x", "", "-0.0\n0\n", 0},
        // The type name stays int after a division.
        Script_case{"fraction_left_then_length", xs + "x / 2 x + hello owo x", "", "8\n", 0},
        // An int holding a raw line from a read without prompt.
        Script_case{"read_text_with_spaces", xs + "_yan_ n = 0 uwu n n + 1 owo n", "  12 \n", ">>>13\n", 0},
        Script_case{"read_text_right_operand", xs + "_yan_ n = 0 uwu n x + n owo x", "12\n", ">>>19\n", 0},
        Script_case{"read_text_names_variable", xs + "_yan_ n = 0 uwu n n + 1 owo n", "x\n", ">>>8\n", 0},
        // A statement run again sees what was declared since: a literal
        // that became a variable, a read that now takes a prompt, a
        // variable given another type.
        Script_case{"literal_declared_on_first_pass", "_yan_ x = 0 _Glorp_ x + 5 owo x _yan_ 5 = 9 _Qo_", "",
                    "5\n33333333333333\n14\n", 0},
        Script_case{"pause_then_prompted_read", "_Glorp_ uwu y (P:) _yan_ y = 1 _Qo_ owo y", "a\n7\n",
                    ">>>33333333333333\nP:1\n", 0},
        Script_case{"retyped_between_passes", "_yan_ x = 1 _Glorp_ x + 2 owo x _shyan_ x = ab _Qo_", "",
                    "3\n33333333333333\nab  \n", 0},
        Script_case{"appended_on_every_pass", "_shyan_ s = a _Glorp_ _Glorp_ s + bc _Qo_ _Qo_ owo s", "",
                    "33333333333333\n33333333333333\n33333333333333\nabcbcbcbc\n", 0},
        Script_case{"cut_then_grown_on_every_pass", "_shyan_ s = abcd _Glorp_ s - 1 s + 1 s + xy _Qo_ owo s", "",
                    "33333333333333\nabc x xy\n", 0},
        // A text cut back and grown again keeps the bytes that another
        // variable's text views.
        Script_case{"cut_and_grown_while_shared",
                    "_shyan_ s = abc s + d _shyan_ e = x e * 0 e + s s - 1 s + z owo s owo e", "", "abcz\nabcd\n", 0},
        // A text word after "-" counts as a length for an int, and is a
        // text for a str.
        Script_case{"text_after_minus_for_str", "_shyan_ s = abc s - b owo s", "", "Error in -\n", 1},
        Script_case{"text_after_minus_for_int", "_yan_ x = 9 x - abc owo x", "", "6\n", 0}),
    Name_of());

// Where the operator finds its words, and what it does with them.
INSTANTIATE_TEST_SUITE_P(
    Statement, Operator,
    testing::Values(
        Script_case{"right_word_is_operator", xs + "x + + 2 owo x", "", "8\n", 0},
        Script_case{"right_word_is_keyword", xs + "x + _yan_ owo x", "", "12\n", 0},
        Script_case{"right_word_variable_named_plus", "_yan_ + = 5 _yan_ x = 1 x + + owo x", "", "6\n", 0},
        // The left word is the word before, even one that a statement used.
        Script_case{"left_word_printed_before", "_yan_ x = 1 owo x + 2 owo x", "", "1\n3\n", 0},
        Script_case{"left_word_declared_value", "_yan_ y = 2 _yan_ x = y + 1 owo x owo y", "", "y\n3\n", 0},
        Script_case{"left_word_declared_value_no_variable", "_yan_ x = y + 1 owo x", "",
                    "Error in +: y is not a variable\n", 1},
        // An operator at position 0 takes the script's last word on its left.
        Script_case{"first_word_two_texts", "- a b", "", "Error in -\n", 1},
        Script_case{"first_word_computes_then_fails", "* 2 5", "", "Error in *: 5 is not a variable\n", 1},
        Script_case{"first_word_left_declared_later", "+ 3 _yan_ x = 1 x owo x", "",
                    "Error in +: x is not a variable\n", 1},
        // An operator as the last word fails before any evaluation.
        Script_case{"last_word", "_yan_ x = 1 owo x x +", "", "1\nError in +: missing right operand\n", 1},
        Script_case{"last_word_arr_left", "_cheh_ c = 1 c /", "", "Error in /: missing right operand\n", 1},
        Script_case{"last_word_bad_int_left", "_yan_ q = abc q -", "", "Error in -: missing right operand\n", 1},
        Script_case{"only_word", "*", "", "Error in *: missing right operand\n", 1},
        // A left word that is no variable: the evaluation comes first.
        Script_case{"left_not_variable", xs + "x + 1 + 2 owo x", "", "Error in +: 1 is not a variable\n", 1},
        Script_case{"left_not_variable_parenthesised", xs + "(hi) + 1 owo x", "",
                    "Error in +: (hi) is not a variable\n", 1},
        Script_case{"left_not_variable_multibyte", xs + "日本 - 1 owo x", "", "Error in -: 日本 is not a variable\n",
                    1},
        Script_case{"left_not_variable_table_fails", xs + "x + ab / ab owo x", "", "Error in / Killer Bee\n", 1},
        Script_case{"left_not_variable_division_by_zero", xs + "x + 1 / 0 owo x", "", "Error in /: division by zero\n",
                    1},
        Script_case{"left_not_variable_bad_int", xs + "_yan_ q = abc x + 1 * q owo x", "",
                    "Error in *: abc is not an integer\n", 1}),
    Name_of());

// The result takes the left operand's form: an int left makes numbers of
// texts, a str left makes texts of numbers.
INSTANTIATE_TEST_SUITE_P(
    Result_type, Operator,
    testing::Values(Script_case{"int_plus_text", xs + "x + ab owo x", "", "9\n", 0},
                    Script_case{"int_times_text", xs + "x * ab owo x", "", "14\n", 0},
                    Script_case{"int_divide_text", xs + "x / ab owo x", "", "3.5\n", 0},
                    Script_case{"int_result_computes_again", xs + "x + ab x * 10 owo x", "", "90\n", 0},
                    Script_case{"digits_text_plus_number", "_shyan_ t = 12 t + 3 owo t", "", "12   \n", 0},
                    Script_case{"digits_text_times_number", "_shyan_ t = 12 t * 3 owo t", "", "121212\n", 0},
                    Script_case{"digits_text_minus_number", "_shyan_ t = 12 t - 1 owo t", "", "1\n", 0},
                    Script_case{"digits_text_divide_number", "_shyan_ t = 12 t / 1 owo t", "", "2\n", 0}),
    Name_of());

// The error lines with a detail; each ends the run.
INSTANTIATE_TEST_SUITE_P(
    Error, Operator,
    testing::Values(
        // Both operands are resolved before the table is consulted.
        Script_case{"bad_int_before_arr", "_yan_ x = abc _cheh_ a = 1 a - x owo (after)", "",
                    "Error in -: abc is not an integer\n", 1},
        Script_case{"bad_int_left", "_yan_ x = abc x + 1 owo (after)", "", "Error in +: abc is not an integer\n", 1},
        Script_case{"bad_int_left_first", "_yan_ p = abc _yan_ q = def p * q owo (after)", "",
                    "Error in *: abc is not an integer\n", 1},
        Script_case{"bad_int_right", "_yan_ p = 1 _yan_ q = def p / q owo (after)", "",
                    "Error in /: def is not an integer\n", 1},
        Script_case{"bad_int_count", "_shyan_ s = abc _yan_ q = 1.5 s - q owo (after)", "",
                    "Error in -: 1.5 is not an integer\n", 1},
        Script_case{"bad_int_parenthesised", xs + "_yan_ q = (7) x + q owo (after)", "",
                    "Error in +: (7) is not an integer\n", 1},
        Script_case{"bad_int_read_line", xs + "_yan_ n = 0 uwu n n + 1 owo (after)", "a b\n",
                    ">>>Error in +: a b is not an integer\n", 1},
        Script_case{"bad_int_empty_line", xs + "_yan_ n = 0 uwu n x + n owo (after)", "\n",
                    ">>>Error in +:  is not an integer\n", 1},
        Script_case{"bad_int_information_separator", xs + "_yan_ n = 0 uwu n n + 1 owo (after)",
                    "\x1c"
                    "12\n",
                    ">>>Error in +: \x1c"
                    "12 is not an integer\n",
                    1},
        // Division by zero: by the integer 0 or by an empty text.
        Script_case{"divide_by_zero", xs + "x / 0 owo (after)", "", "Error in /: division by zero\n", 1},
        Script_case{"zero_by_zero", "_yan_ x = 0 x / 0 owo (after)", "", "Error in /: division by zero\n", 1},
        Script_case{"fraction_by_zero", xs + "x / 2 x / -0 owo (after)", "", "Error in /: division by zero\n", 1},
        Script_case{"divide_by_empty_line", xs + "_shyan_ e = q uwu e x / e owo (after)", "\n",
                    ">>>Error in /: division by zero\n", 1},
        Script_case{"divide_by_text_repeated_zero_times", xs + "_shyan_ e = q e * 0 x / e owo (after)", "",
                    "Error in /: division by zero\n", 1},
        Script_case{"quotient_too_large", "_yan_ b = " + ten_to_400 + " b / 1 owo (after)", "",
                    "Error in /: result is too large\n", 1},
        // Size limits, checked before the result is built: a text holds
        // at most 2^30 bytes, counted in bytes, not characters.
        Script_case{"repeat_over_limit", xs + "s * 357913942 owo (after)", "", "Error in *: result is too large\n", 1},
        Script_case{"repeat_over_limit_in_bytes", "_shyan_ t = 日 t * 400000000 owo (after)", "",
                    "Error in *: result is too large\n", 1},
        Script_case{"repeat_past_32_bits", xs + "s * 4294967297 owo (after)", "", "Error in *: result is too large\n",
                    1},
        Script_case{"pad_past_32_bits", xs + "s + 4294967297 owo (after)", "", "Error in +: result is too large\n", 1},
        Script_case{"repeat_huge", xs + "s * 99999999999999999999 owo (after)", "", "Error in *: result is too large\n",
                    1},
        Script_case{"repeat_by_own_length", "_shyan_ t = a t * 32769 t * t owo (after)", "",
                    "Error in *: result is too large\n", 1},
        Script_case{"pad_over_limit", xs + "s + 1073741822 owo (after)", "", "Error in +: result is too large\n", 1},
        Script_case{"pad_huge", xs + "s + 99999999999999999999 owo (after)", "", "Error in +: result is too large\n",
                    1},
        Script_case{"pad_within_limit", xs + "s + 1000000 x + s owo x", "", "1000010\n", 0}),
    Name_of());

}  // namespace
