// End-to-end runs of the statement loop: declarations, print, read, words
// past the end, "_wow_" and the repeat markers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/console.h"
#include "run_glorp.h"

namespace {

// Runs whole scripts through the interpreter and compares what comes out, one table row per run. A
// row holds a case name, the script, the text given on standard input, the exact output expected
// and the exit status. The tables are grouped by statement kind and all feed the one parameterised
// test, so a new case needs a row and no new code. Two rules run through the rows: a statement
// consumes its operand words, which are then not executed themselves, and an error line ends the
// run with status 1 while output before it stays.
const std::string back = "33333333333333\n";  // a repeat end sending the position back

// The tables below group end-to-end script runs under one test.
class Statement : public testing::TestWithParam<Script_case> {};
// One body serves all the tables, since each row carries its own expectations. googletest requires
// the names that Name_of() yields to be unique within a table and to hold only letters, digits and
// underscores, so keep new case names to that form.
TEST_P(Statement, Runs) { Expect_case(GetParam()); }

// The initial 5 must be replaced by the line read: for input -4 the read stores -4, n * 2 stores
// -8 back in n, and owo prints it. A read that left n alone would print 10.
const std::string twelve_words = "_yan_ n = 5 uwu n (Number:) n * 2 owo n";

// A prompt ends without a line end, so whatever comes next, be it a value or an error, stands on
// the same output line. Spaces and the CR around 21 are dropped before it is doubled to 42. With
// 21a the run stops at the read, so neither the multiplication nor the print happens.
INSTANTIATE_TEST_SUITE_P(
    Road_inputs, Statement,
    testing::Values(
        Script_case{"negative_line", twelve_words, "-4\n", "Number:-8\n", 0},
        Script_case{"line_with_spaces_and_crlf", twelve_words, "  21 \r\n", "Number:42\n", 0},
        Script_case{"line_no_integer", twelve_words, "21a\n", "Number:Error in uwu: man, you are in the mute\n", 1}),
    Name_of());

// A declaration is four words: keyword, name, "=" and value. The value word is taken as text,
// whatever it looks like, and the int 007 changes to 7 only when n + 0 stores a result. Where the
// second word after the keyword is not "=", only the keyword itself is passed over. So in "_yan_
// _yan_ x = 5" the first keyword finds x in that place and moves on one word, and the second one
// then declares x. Stepping further would lose the declaration.
INSTANTIATE_TEST_SUITE_P(
    Declaration, Statement,
    testing::Values(
        // A str re-declared as an int computes as an int: 5 + 2, not "5" and two spaces.
        Script_case{"redeclared_str_becomes_int", "_shyan_ v = abc _yan_ v = 5 v + 2 owo v", "", "7\n", 0},
        // And an int re-declared as a str pads instead of adding.
        Script_case{"redeclared_int_becomes_str", "_yan_ v = 5 _shyan_ v = 5 v + 2 owo v", "", "5  \n", 0},
        Script_case{"redeclared_as_arr", "_yan_ v = 5 _cheh_ v = 5 v + 1", "", "Error in +\n", 1},
        Script_case{"redeclaration_replaces_value", "_yan_ v = 1 v + 1 _shyan_ v = x owo v", "", "x\n", 0},
        Script_case{"parenthesised_value_verbatim", "_shyan_ s = (hi) owo s", "", "(hi)\n", 0},
        Script_case{"int_value_verbatim_until_arithmetic", "_yan_ n = 007 owo n n + 0 owo n", "", "007\n7\n", 0},
        // U+11DE5, a Tolong Siki five: a digit since Unicode 17.0.
        Script_case{"unicode_17_digit_value", "_yan_ x = \xF0\x91\xB7\xA5 x + 0 owo x", "", "5\n", 0},
        Script_case{"value_naming_a_variable_is_text", "_shyan_ a = x _shyan_ b = a owo b", "", "a\n", 0},
        Script_case{"arr_value", "_cheh_ a = [1,2] owo a", "", "[1,2]\n", 0},
        Script_case{"multibyte_name_and_value", "_shyan_ \xC3\xA9t\xC3\xA9 = \xE2\x82\xAC owo \xC3\xA9t\xC3\xA9", "",
                    "\xE2\x82\xAC\n", 0},
        Script_case{"value_owo_not_executed", "_shyan_ s = owo owo s", "", "owo\n", 0},
        // Executed, the uwu would wait for a line that never comes.
        Script_case{"value_uwu_not_executed", "_shyan_ s = uwu owo s", "", "uwu\n", 0},
        Script_case{"value_wow_not_executed", "_shyan_ s = _wow_ owo s", "", "_wow_\n", 0},
        Script_case{"value_operator_not_executed", "_shyan_ s = + owo s", "", "+\n", 0},
        Script_case{"value_glorp_not_executed", "_shyan_ s = _Glorp_ owo s owo (end)", "", "_Glorp_\nend\n", 0},
        Script_case{"value_equals", "_shyan_ s = = owo s", "", "=\n", 0},
        Script_case{"value_keyword", "_shyan_ s = _yan_ owo s", "", "_yan_\n", 0},
        Script_case{"no_equals_passed_over", "_yan_ x 5 owo (after)", "", "after\n", 0},
        Script_case{"no_equals_declares_nothing", "_yan_ x 5 owo x", "", "Error in owo\n", 1},
        Script_case{"keyword_then_declaration", "_yan_ _yan_ x = 5 owo x", "", "5\n", 0},
        Script_case{"name_is_equals", "_yan_ = = 5 owo =", "", "5\n", 0},
        Script_case{"lone_words_passed_over", "= 5 (a) x x+1 owo (done)", "", "done\n", 0}),
    Name_of());

// A literal is a single word that starts with "(" and ends with ")"; only that outer pair is
// removed, so (a)b) prints a)b. The literal test comes before the variable lookup, which is why
// (hi) prints hi even when a variable has that name, while the unclosed (Hello can only be a
// variable. White space splits words, so a literal cannot contain a blank. A lone parenthesis is
// no literal either, and with no such variable it is an error.
INSTANTIATE_TEST_SUITE_P(
    Print, Statement,
    testing::Values(
        Script_case{"literal", "owo (Hello)", "", "Hello\n", 0},
        Script_case{"empty_literal", "owo ()", "", "\n", 0},
        Script_case{"inner_parenthesis", "owo (a)b)", "", "a)b\n", 0},
        Script_case{"nested_parentheses", "owo ((a))", "", "(a)\n", 0},
        Script_case{"multibyte_literal", "owo (h\xC3\xA9llo\xF0\x9F\x98\x80)", "", "h\xC3\xA9llo\xF0\x9F\x98\x80\n", 0},
        Script_case{"unclosed_literal", "owo (Hello owo (after)", "", "Error in owo\n", 1},
        Script_case{"unclosed_literal_is_a_variable", "_shyan_ (Hello = x owo (Hello", "", "x\n", 0},
        Script_case{"lone_open_parenthesis", "owo (", "", "Error in owo\n", 1},
        Script_case{"lone_close_parenthesis", "owo )", "", "Error in owo\n", 1},
        Script_case{"literal_before_variable", "_shyan_ (hi) = other owo (hi)", "", "hi\n", 0},
        Script_case{"variable_named_like_keyword", "_yan_ owo = 5 owo owo owo (x)", "", "5\nx\n", 0},
        Script_case{"unknown_word", "owo hello owo (after)", "", "Error in owo\n", 1},
        Script_case{"keyword_is_no_variable", "owo owo", "", "Error in owo\n", 1},
        Script_case{"output_before_error_kept", "owo (a) owo (b) owo c owo (d)", "", "a\nb\nError in owo\n", 1},
        Script_case{"operand_consumed", "owo (a) (b)", "", "a\n", 0}),
    Name_of());

// An integer printed after a computation, so that it is written from its
// value, not from the word it was declared with: 0, 1 and each power of
// ten, one less and one more, with both signs, the ends of 64 bits, and
// past them, where the integer becomes a big one and comes back.
std::vector<Script_case> Print_integer_cases() {
  std::vector<Script_case> cases;
  const auto Add = [&](const std::string& name, const std::string& value, const std::string& shown) {
    cases.push_back(Script_case{name, "_yan_ n = " + value + " n + 0 owo n", "", shown + "\n", 0});
  };
  std::string power = "1";
  for (int k = 0; k <= 19; ++k, power += "0") {
    const std::string below = k == 0 ? "0" : std::string(static_cast<size_t>(k), '9');
    std::string above = power;
    above.back() = k == 0 ? '2' : '1';
    for (const bool negative : {false, true}) {
      const std::string sign = negative ? "-" : "";
      const std::string name = (negative ? "minus_ten_to_" : "ten_to_") + std::to_string(k);
      if (k > 0 || !negative) Add(name + "_less_one", sign + below, below == "0" ? "0" : sign + below);
      Add(name, sign + power, sign + power);
      Add(name + "_more_one", sign + above, sign + above);
    }
  }
  Add("leading_zeros", "-000120", "-120");
  Add("int64_max", "9223372036854775807", "9223372036854775807");
  Add("int64_min", "-9223372036854775808", "-9223372036854775808");
  cases.push_back(Script_case{"over_int64_max_and_back", "_yan_ n = 9223372036854775806 n + 1 owo n n + 1 owo n n - 1 owo n",
                              "", "9223372036854775807\n9223372036854775808\n9223372036854775807\n", 0});
  cases.push_back(Script_case{"under_int64_min_and_back", "_yan_ n = -9223372036854775807 n - 1 owo n n - 1 owo n n + 1 owo n",
                              "", "-9223372036854775808\n-9223372036854775809\n-9223372036854775808\n", 0});
  // A counter printed on every pass of a nest of 13 pairs, 8,192 lines,
  // across zero, across a digit more in the first and in the second group
  // of eight, and past the end of 64 bits.
  const std::pair<const char*, int64_t> starts[] = {{"from_zero", 0},
                                                     {"across_zero", -4096},
                                                     {"across_ten_to_8", 99995903},
                                                     {"across_ten_to_16", 9999999999995903},
                                                     {"across_ten_to_18", 999999999999995903},
                                                     {"past_int64_max", 9223372036854771711}};
  for (const auto& [name, start] : starts) {
    // Past the end of 64 bits only upwards, where unsigned ones still hold it.
    const auto Shown = [start](int step) {
      return start < 0 ? std::to_string(start + step) : std::to_string(static_cast<uint64_t>(start) + static_cast<uint64_t>(step));
    };
    std::string output;
    for (int step = 1; step <= 8192; ++step) {
      if (step > 1) output += back;
      output += Shown(step) + "\n";
    }
    std::string script = "_yan_ n = " + std::to_string(start) + " ";
    for (int i = 0; i < 13; ++i) script += "_Glorp_ ";
    script += "n + 1 owo n";
    for (int i = 0; i < 13; ++i) script += " _Qo_";
    cases.push_back(Script_case{std::string("counter_") + name, script, "", output, 0});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Print_integer, Statement, testing::ValuesIn(Print_integer_cases()), Name_of());

// Starts s at x, so a read that failed to store the line would show as x in the output.
const std::string read_str = "_shyan_ s = x uwu s (P:) owo s";
// The int counterpart: the prompt makes the read check that the line is an integer, and the 0
// would show if nothing were stored.
const std::string read_int = "_yan_ n = 0 uwu n (Age:) owo n";
// Expected when a prompted int read gets a line that is no integer, an empty line included.
const std::string mute = "Error in uwu: man, you are in the mute\n";
// Comes from each kind of read, even a pause that throws the line away, and takes precedence over
// the integer check: 4 followed by bad bytes gives this error, not the mute one.
const std::string not_utf8 = "Error in uwu: input is not UTF-8 text\n";
// Means that input ended before a single byte of the line came. An empty line still counts as a
// line, and so does a last line without a line end.
const std::string no_input = "Error in uwu: no input\n";

// What follows uwu selects the read. A variable and then a literal shows the literal as prompt: a
// str takes the line as it is, an int stores the number (007 becomes 7), and an arr keeps its old
// value although the line is consumed. A variable without a literal shows >>> and stores the line
// unchecked, even in an int. Anything else is a pause that discards the line and consumes only the
// uwu. The line end removed is LF with at most one CR before it, so ab, CR, CR, LF leaves one CR,
// and a CR at the end of input stays.
INSTANTIATE_TEST_SUITE_P(
    Read, Statement,
    testing::Values(
        Script_case{"prompted_str", read_str, "Bob Smith\n", "P:Bob Smith\n", 0},
        Script_case{"prompted_str_keeps_spaces", read_str, "  padded \t\n", "P:  padded \t\n", 0},
        Script_case{"prompted_str_empty_line", read_str, "\n", "P:\n", 0},
        Script_case{"prompted_str_multibyte_prompt", "_shyan_ s = x uwu s (\xC3\x82ge:) owo s", "\xE2\x82\xAC\n",
                    "\xC3\x82ge:\xE2\x82\xAC\n", 0},
        Script_case{"prompted_int_with_spaces", read_int, " 42 \n", "Age:42\n", 0},
        Script_case{"prompted_int_computes", "_yan_ n = 0 uwu n (Age:) n + 1 owo n", "41\n", "Age:42\n", 0},
        Script_case{"prompted_int_other_digits", read_int, "\xD9\xA4\xD9\xA2\n", "Age:42\n", 0},
        Script_case{"prompted_int_leading_zeros", read_int, "007\n", "Age:7\n", 0},
        Script_case{"prompted_int_inner_space", read_int, "4 2\n", "Age:" + mute, 1},
        Script_case{"prompted_int_point", read_int, "4.2\n", "Age:" + mute, 1},
        Script_case{"prompted_int_empty_line", read_int, "\n", "Age:" + mute, 1},
        Script_case{"prompted_int_text", read_int, "abc\n", "Age:" + mute, 1},
        Script_case{"prompted_int_error_stops", read_int + " owo (after)", "x\n", "Age:" + mute, 1},
        Script_case{"prompted_arr_keeps_value", "_cheh_ a = keep uwu a (Say:) owo a", "new\n", "Say:keep\n", 0},
        Script_case{"plain_str", "_shyan_ s = x uwu s owo s", "hi\n", ">>>hi\n", 0},
        Script_case{"plain_int_stores_text", "_yan_ n = 0 uwu n owo n", " abc \n", ">>> abc \n", 0},
        // The word after the variable is not consumed: here the n, then n + 1.
        Script_case{"plain_int_text_computes", "_yan_ n = 0 uwu n n + 1 owo n", "12\n", ">>>13\n", 0},
        Script_case{"plain_arr_stores_line", "_cheh_ a = keep uwu a owo a", "new\n", ">>>new\n", 0},
        Script_case{"pause", "uwu owo (hi)", "anything\n", ">>>hi\n", 0},
        Script_case{"pause_before_number", "uwu 5 owo (x)", "\n", ">>>x\n", 0},
        Script_case{"pause_before_literal", "uwu (P:) owo (x)", "\n", ">>>x\n", 0},
        Script_case{"crlf_removed", read_str, "ab\r\n", "P:ab\n", 0},
        Script_case{"lone_cr_stays", read_str, "a\rb\n", "P:a\rb\n", 0},
        Script_case{"only_one_cr_removed", read_str, "ab\r\r\n", "P:ab\r\n", 0},
        Script_case{"last_line_without_line_end", read_str, "last", "P:last\n", 0},
        Script_case{"last_line_ending_in_cr", read_str, "ab\r", "P:ab\r\n", 0},
        // A carriage return is white space around an integer.
        Script_case{"int_last_line_ending_in_cr", read_int, "42\r", "Age:42\n", 0},
        Script_case{"two_reads", "_shyan_ s = x _shyan_ t = y uwu s (A:) uwu t (B:) owo s owo t", "1\n2\n",
                    "A:B:1\n2\n", 0},
        Script_case{"output_then_prompt", "_shyan_ s = x owo (first) uwu s (P:) owo s", "v\n", "first\nP:v\n", 0},
        Script_case{"no_input_prompted", read_str, "", "P:" + no_input, 1},
        Script_case{"no_input_plain", "_shyan_ s = x uwu s owo s", "", ">>>" + no_input, 1},
        Script_case{"no_input_pause", "uwu owo (hi)", "", ">>>" + no_input, 1},
        Script_case{"no_input_second_read", "_shyan_ s = x _shyan_ t = y uwu s (A:) uwu t (B:) owo s", "1\n",
                    "A:B:" + no_input, 1},
        Script_case{"not_utf8_prompted", read_str, "\xFF\n", "P:" + not_utf8, 1},
        Script_case{"not_utf8_prompted_int", read_int, "4\xC0\x80\n", "Age:" + not_utf8, 1},
        Script_case{"not_utf8_prompted_arr", "_cheh_ a = k uwu a (P:) owo a", "\xED\xA0\x80\n", "P:" + not_utf8, 1},
        Script_case{"not_utf8_plain", "_shyan_ s = x uwu s owo s", "a\xE2\x82\n", ">>>" + not_utf8, 1},
        Script_case{"not_utf8_pause", "uwu owo (hi)", "\xC0\x80\n", ">>>" + not_utf8, 1},
        Script_case{"not_utf8_last_line", read_str, "ok\xF8", "P:" + not_utf8, 1},
        Script_case{"long_line", read_str, std::string(150000, 'x').append("\r\n"),
                    std::string("P:").append(150000, 'x').append("\n"), 0}),
    Name_of());

// Running out of words is an error only once the statement is certain. A keyword with no "=" two
// words on is passed over, but with "=" and no value it fails. An operator looks for its right
// operand before anything else, so a script of just "+" reports that one missing. A final uwu
// still reads a line, and with a variable last there is no prompt word, hence the unchecked read.
INSTANTIATE_TEST_SUITE_P(
    Words_past_the_end, Statement,
    testing::Values(
        Script_case{"keyword_last", "owo (a) _yan_", "", "a\n", 0},
        Script_case{"keyword_and_name_last", "owo (a) _yan_ x", "", "a\n", 0},
        Script_case{"yan_missing_value", "owo (a) _yan_ x =", "", "a\nError in _yan_: missing value\n", 1},
        Script_case{"shyan_missing_value", "_shyan_ s =", "", "Error in _shyan_: missing value\n", 1},
        Script_case{"cheh_missing_value", "_cheh_ a =", "", "Error in _cheh_: missing value\n", 1},
        Script_case{"owo_last", "owo (a) owo", "", "a\nError in owo\n", 1},
        Script_case{"uwu_last_is_pause", "owo (a) uwu", "line\n", "a\n>>>", 0},
        Script_case{"uwu_last_no_input", "uwu", "", ">>>" + no_input, 1},
        Script_case{"uwu_variable_last", "_shyan_ s = x uwu s", "line\n", ">>>", 0},
        Script_case{"uwu_variable_last_no_input", "_shyan_ s = x uwu s", "", ">>>" + no_input, 1},
        // The int would not accept "abc" after a prompt: this is the plain read.
        Script_case{"uwu_int_variable_last", "_yan_ n = 0 uwu n", "abc\n", ">>>", 0},
        Script_case{"plus_last", "_yan_ x = 1 x +", "", "Error in +: missing right operand\n", 1},
        Script_case{"minus_last", "_yan_ x = 1 x -", "", "Error in -: missing right operand\n", 1},
        Script_case{"times_last", "_yan_ x = 1 x *", "", "Error in *: missing right operand\n", 1},
        Script_case{"divide_last", "owo (a) _yan_ x = 1 x /", "", "a\nError in /: missing right operand\n", 1},
        // Evaluated, an arr operand would give "Error in +".
        Script_case{"operator_last_before_evaluation", "_cheh_ a = 1 a +", "", "Error in +: missing right operand\n", 1},
        Script_case{"operator_only_word", "+", "", "Error in +: missing right operand\n", 1},
        Script_case{"wow", "_wow_", "", "Error in _wow_: go read docs u clown\n", 1},
        Script_case{"wow_stops_the_run", "owo (a) _wow_ owo (b)", "", "a\nError in _wow_: go read docs u clown\n", 1}),
    Name_of());

// On the first pass the uwu finds no variable _shyan_ and pauses; the
// declaration then makes _shyan_ a variable, and the _Qo_ sends the
// position back. On the second pass the uwu reads into _shyan_ and steps
// 2, so the words from the second _shyan_ on form a declaration of the
// variable "=" whose value word is the _Qo_. That _Qo_ stays on ignors;
// the later pair works above it.
const std::string read_steps_over_qo =
    "_Glorp_ uwu _shyan_ _shyan_ = = _Qo_ owo _shyan_ owo = _Glorp_ owo (x) _Qo_";

// A _Qo_ pairs with the latest open _Glorp_ and sends the position back once, so a pair runs its
// stretch twice and nesting multiplies: in the nested row b prints four times, c twice, and the
// marker line appears three times. An unclosed _Glorp_ is no error at the end of the script,
// whereas a _Qo_ with none open is. A _Qo_ consumed as a value or operand is plain text and does
// not jump.
INSTANTIATE_TEST_SUITE_P(
    Repeat_markers, Statement,
    testing::Values(
        Script_case{"one_pair", "_Glorp_ owo (a) _Qo_ owo (end)", "", "a\n" + back + "a\nend\n", 0},
        Script_case{"two_pairs", "_Glorp_ owo (a) _Qo_ _Glorp_ owo (b) _Qo_", "", "a\n" + back + "a\nb\n" + back + "b\n", 0},
        Script_case{"nested", "owo (x) _Glorp_ owo (a) _Glorp_ owo (b) _Qo_ owo (c) _Qo_ owo (d)", "",
                    "x\na\nb\n" + back + "b\nc\n" + back + "a\nb\n" + back + "b\nc\nd\n", 0},
        Script_case{"glorp_glorp_a_qo", "_Glorp_ _Glorp_ owo (a) _Qo_", "", "a\n" + back + "a\n", 0},
        Script_case{"pending_glorp_closed_later", "_Glorp_ _Glorp_ owo (a) _Qo_ owo (b) _Qo_", "",
                    "a\n" + back + "a\nb\n" + back + "a\n" + back + "a\nb\n", 0},
        Script_case{"empty_stretch", "_Glorp_ _Qo_ owo (x)", "", back + "x\n", 0},
        Script_case{"reads_twice", "_shyan_ s = x _Glorp_ uwu s (P:) owo s _Qo_", "1\n2\n",
                    "P:1\n" + back + "P:2\n", 0},
        Script_case{"qo_as_declaration_value", "_Glorp_ owo (a) _shyan_ s = _Qo_ owo s", "", "a\n_Qo_\n", 0},
        Script_case{"qo_as_operand", "_shyan_ s = x _Glorp_ s + _Qo_ owo s", "", "x_Qo_\n", 0},
        Script_case{"qo_as_print_operand", "_shyan_ _Qo_ = q _Glorp_ owo _Qo_", "", "q\n", 0},
        Script_case{"qo_as_read_operand", "_shyan_ _Qo_ = q _Glorp_ uwu _Qo_ owo _Qo_", "z\n", ">>>z\n", 0},
        Script_case{"stray_qo", "owo (a) _Qo_ owo (b)", "", "a\nError in _Qo_: no _Glorp_ is open\n", 1},
        Script_case{"qo_after_closed_pair", "_Glorp_ _Qo_ _Qo_", "", back + "Error in _Qo_: no _Glorp_ is open\n", 1},
        Script_case{"read_steps_over_qo", read_steps_over_qo, "one\ntwo\n",
                    ">>>" + back + ">>>two\n_Qo_\nx\n" + back + "x\n", 0}),
    Name_of());

// A marker line that meets the end of the output buffer, in stretches
// that read, so that they run pass by pass: lines and a prompt of n bytes
// in all first, none of them long enough to be written on its own, so
// that the marker starts at every place from 18 bytes before the buffer's
// end to its last byte; and a nest whose prompts and markers put one 7
// bytes before the end (of 256 KiB; 13 bytes before the end of 64 KiB).
std::vector<Script_case> Marker_at_buffer_end_cases() {
  std::vector<Script_case> cases;
  const std::string line(999, 'a');
  const size_t line_count = output_chunk / 1000 - 1;
  std::string lines_script, lines_output;
  for (size_t i = 0; i < line_count; ++i) {
    lines_script += "owo (" + line + ") ";
    lines_output += line + "\n";
  }
  for (size_t n = output_chunk - 18; n < output_chunk; ++n) {
    const std::string last(n - lines_output.size() - 4, 'z');  // its line end and the prompt follow
    cases.push_back(Script_case{"after_" + std::to_string(n), lines_script + "owo (" + last + ") _Glorp_ uwu _Qo_ owo (end)",
                                "\n\n", lines_output + last + "\n>>>" + back + ">>>end\n", 0});
  }
  std::string nest_script, nest_input = "\n", nest_output = ">>>";
  for (int depth = 0; depth < 15; ++depth) {
    nest_script = "_Glorp_ " + (depth == 0 ? std::string("uwu") : nest_script) + " _Qo_";
    nest_input += nest_input;
    nest_output = nest_output + back + nest_output;
  }
  cases.push_back(Script_case{"nest", nest_script, nest_input, nest_output, 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Marker_at_buffer_end, Statement, testing::ValuesIn(Marker_at_buffer_end_cases()), Name_of());

// A script printing w0 to w(count-1), one word after another, and its output.
std::pair<std::string, std::string> Many_prints(int count) {
  // Built side by side so that the two cannot drift apart: a count of 2 gives "owo (w0) owo (w1) "
  // and "w0\nw1\n", and a count of 0 gives two empty strings.
  std::string script, output;
  for (int i = 0; i < count; ++i) {
    // The number makes each printed line distinct, so a word lost, repeated or out of order
    // changes the output.
    const std::string word = std::string("w").append(std::to_string(i));
    // The trailing blank is needed: without it (w0)owo would be one word, which is neither a
    // literal nor a variable.
    script.append("owo (").append(word).append(") ");
    output.append(word).append("\n");
  }
  // The table calls this once for each half, so both calls must pass the same count.
  return {script, output};
}

// Unicode white space such as U+3000, U+00A0 and U+2028 separates words, but the zero width space
// U+200B does not: it stays part of the word, so that owo is no keyword and is passed over. A byte
// order mark likewise sticks to the first word, which is why x is never declared in its second
// row. The NUL row gives explicit lengths, 9 and 4 bytes, because a std::string built from a bare
// literal would stop at the NUL. The last row runs 40000 words.
INSTANTIATE_TEST_SUITE_P(
    Script_text, Statement,
    testing::Values(
        Script_case{"empty", "", "", "", 0},
        Script_case{"only_white_space", " \n\t\r\n\xE3\x80\x80\xC2\xA0\x1C", "", "", 0},
        Script_case{"statement_over_lines", "_shyan_\ns\n=\nhi\nowo\ns\n", "", "hi\n", 0},
        Script_case{"statements_on_one_line", "_shyan_ s = a owo s owo (b)", "", "a\nb\n", 0},
        Script_case{"crlf_line_ends", "_shyan_ s = hi\r\nowo s\r\n", "", "hi\n", 0},
        Script_case{"cr_line_ends", "owo\r(a)\rowo\r(b)\r", "", "a\nb\n", 0},
        Script_case{"unicode_space_separates", "owo\xE3\x80\x80(a)\xC2\xA0owo\xE2\x80\xA8(b)\x1Fowo\x1C(c)", "",
                    "a\nb\nc\n", 0},
        Script_case{"zero_width_space_joins", "owo\xE2\x80\x8B (a) owo (b)", "", "b\n", 0},
        Script_case{"upper_case_is_no_keyword", "OWO (a) Owo (b) owo (c)", "", "c\n", 0},
        Script_case{"bom_before_keyword", "\xEF\xBB\xBFowo (a) owo (b)", "", "b\n", 0},
        Script_case{"bom_before_declaration", "\xEF\xBB\xBF_yan_ x = 5 owo x", "", "Error in owo\n", 1},
        Script_case{"nul_in_literal", std::string("owo (a\0b)", 9), "", std::string("a\0b\n", 4), 0},
        Script_case{"operator_characters_inside_word", "_yan_ x = 1 x+1 owo x", "", "1\n", 0},
        Script_case{"many_words", Many_prints(20000).first, "", Many_prints(20000).second, 0}),
    Name_of());

}  // namespace
