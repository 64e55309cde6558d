// --check against the run: scripts the check once got wrong, each with
// its report and what the run then does with some inputs, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

using namespace std::chrono_literals;

struct Run_of {
  std::string input, output;
  int status;
};

struct Agree_case {
  const char* name;
  std::string script;
  std::string report;  // "{path}" stands for the script's path
  std::vector<Run_of> runs;
};

void PrintTo(const Agree_case& c, std::ostream* os) { *os << c.name; }

class Check_agrees : public testing::TestWithParam<Agree_case> {};

TEST_P(Check_agrees, With_the_run) {
  const Agree_case& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  const Glorp_run check = Spawn_glorp({.time_limit = 10s, .arguments = {"--check", path}});
  EXPECT_EQ(check.output, Substituted(c.report, dir.path));
  EXPECT_EQ(check.status, c.report.empty() ? 0 : 1);
  for (const Run_of& r : c.runs) {
    const Glorp_run run = Spawn_glorp({.input = r.input, .time_limit = 10s, .arguments = {path}});
    EXPECT_EQ(run.output, r.output) << "input " << r.input;
    EXPECT_EQ(run.status, r.status) << "input " << r.input;
  }
}

const char* const never_run_2 = "warning: the 2 words from here on never run, as the run ends before; intended if "
                                "they are only notes\n";

// Input lines, each the same.
std::string Lines(const std::string& line, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line + "\n";
  return lines;
}
const std::string long_lines = Lines(std::string(5000, 'a'), 48);
const std::string zeros = Lines("0", 48);
const std::string mixed_lines = Lines("-2\n\nx\n7\n  8 \n1.5\ny\n0", 6);
const char* const too_large_star =
    "warning: if the text read is long enough, the run ends here with \"Error in *: "
    "result is too large\"\n";
// The `_wow_` at column, which ends the run once the line read at 1:13
// is an integer.
std::string Wow_if_integer_at(int column) {
  return "{path}:1:" + std::to_string(column) +
         ": error: the run ends here with \"Error in _wow_: go read docs u clown\", if the line read at 1:13 is an "
         "integer: `_wow_` always ends the run\n";
}
// The word count times, a space between.
std::string Repeated(const std::string& word, int count) {
  std::string words = word;
  for (int i = 1; i < count; ++i) words += " " + word;
  return words;
}
const char* const exact_budget_note =
    "note: the check follows values of up to 1048576 bytes exactly; from here on it "
    "knows this result no more\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Check_agrees,
    testing::Values(
        // The quotient is the exact one rounded once: 1.9999999999999998
        // is cut to 1, and ab / 1 is b.
        Agree_case{"exact_quotient_cut_to_one",
                   "_yan_ x = 6255513580044802834 x / 3127756790022401605 owo x _shyan_ s = ab s / x owo s",
                   "",
                   {{"", "1.9999999999999998\nb\n", 0}}},
        // Here it rounds up to 4.0, and abcd / 4 is too short.
        Agree_case{"exact_quotient_rounded_up",
                   "_yan_ x = 3973928886165061837 x / 993482221541265500 owo x _shyan_ s = abcd s / x owo s",
                   "{path}:1:79: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the "
                   "text holds 4 characters; / 4 needs at least 5\n{path}:1:83: " +
                       std::string(never_run_2),
                   {{"", "4.0\nError in /: _shyan_ variable is too short\n", 1}}},
        // A digit of another script is the number it reads as.
        Agree_case{"count_in_other_digits", "a / \u0663",
                   "{path}:1:3: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the "
                   "text holds 1 character; / 3 needs at least 4\n",
                   {{"", "Error in /: _shyan_ variable is too short\n", 1}}},
        // Padding by a count past 64 bits passes the size limit before
        // the left word is found to be no variable.
        Agree_case{"count_past_64_bits", "x1 + 99999999999999999999",
                   "{path}:1:4: error: the run ends here with \"Error in +: result is too large\"\n",
                   {{"", "Error in +: result is too large\n", 1}}},
        Agree_case{"line_read_may_be_no_integer", "_yan_ y = 1 uwu y y / 0",
                   "{path}:1:21: warning: if the line read is not an integer (nor a variable's name), the run ends "
                   "here with \"Error in /: LINE is not an integer\"\n"
                   "{path}:1:21: error: the run ends here with \"Error in /: division by zero\": the right operand "
                   "counts as 0\n",
                   {{"abc\n", ">>>Error in /: abc is not an integer\n", 1},
                    {"7\n", ">>>Error in /: division by zero\n", 1}}},
        // y - y is 0 whatever is read, so y / y divides by zero.
        Agree_case{"variable_less_itself", "_yan_ y = 0 uwu y - y / y -",
                   "{path}:1:19: warning: if the line read is not an integer (nor a variable's name), the run ends "
                   "here with \"Error in -: LINE is not an integer\"\n"
                   "{path}:1:23: error: the run ends here with \"Error in /: division by zero\": the right operand "
                   "counts as 0\n"
                   "{path}:1:27: warning: this word never runs, as the run ends before; intended if it is only a "
                   "note\n",
                   {{"5\n", ">>>Error in /: division by zero\n", 1},
                    {"-12\n", ">>>Error in /: division by zero\n", 1},
                    {"x\n", ">>>Error in -: x is not an integer\n", 1}}},
        Agree_case{"prompted_read_is_the_condition", "_yan_ n = 1 uwu n (N:) n / 0",
                   "{path}:1:26: error: the run ends here with \"Error in /: division by zero\", if the line read at "
                   "1:13 is an integer: the right operand counts as 0\n",
                   {{"3\n", "N:Error in /: division by zero\n", 1},
                    {"three\n", "N:Error in uwu: man, you are in the mute\n", 1}}},
        Agree_case{"two_prompted_reads", "_yan_ n = 1 uwu n (N:) uwu n (M:)\nn / 0",
                   "{path}:2:3: error: the run ends here with \"Error in /: division by zero\", if the lines read "
                   "at 1:13 and 1:24 are integers: the right operand counts as 0\n",
                   {{"3\n4\n", "N:M:Error in /: division by zero\n", 1},
                    {"3\nfour\n", "N:M:Error in uwu: man, you are in the mute\n", 1}}},
        // An empty text repeated 2^63 - 1 times: counted, not built.
        Agree_case{"empty_text_repeated_by_a_huge_count", "_yan_ y = 9223372036854775807 _shyan_ n = n - y n * y",
                   "",
                   {{"", "", 0}}},
        // A text read, repeated -1 times, is empty: repeated again by a
        // huge count it is counted, not built.
        Agree_case{"text_read_emptied_then_repeated", "_shyan_ x = ab uwu x _yan_ y = -1 x * y _Glorp_ x * "
                   "3127756790022401605 _Qo_ owo x",
                   "",
                   {{"abc\n", ">>>33333333333333\n\n", 0}}},
        // The second pass fails; the "_Qo_" ran on the first.
        Agree_case{"error_on_the_second_pass", "_shyan_ s = a\"b _Glorp_ s / 2 _Qo_",
                   "{path}:1:27: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the "
                   "text holds 1 character; / 2 needs at least 3\n",
                   {{"", "33333333333333\nError in /: _shyan_ variable is too short\n", 1}}},
        // A variable named like a keyword, as an operator's left word.
        Agree_case{"keyword_named_variable_on_the_left", "_yan_ _cheh_ = 1 _cheh_ + 1 owo _cheh_",
                   "",
                   {{"", "2\n", 0}}},
        // Whatever number is read, a str of one character is too short
        // for a count of 2^64.
        Agree_case{"no_text_as_long_as_the_count", "_shyan_ s = a uwu s s / 18446744073709551616",
                   "{path}:1:23: error: the run ends here with \"Error in /: _shyan_ variable is too short\": no "
                   "text is as long as the count\n",
                   {{"abcdef\n", ">>>Error in /: _shyan_ variable is too short\n", 1}}},
        Agree_case{"text_read_may_be_too_short", "_shyan_ s = a uwu s s / 3 owo s",
                   "{path}:1:23: warning: if the text read is at most 3 characters long, the run ends here with "
                   "\"Error in /: _shyan_ variable is too short\"\n",
                   {{"abc\n", ">>>Error in /: _shyan_ variable is too short\n", 1}, {"abcd\n", ">>>d\n", 0}}},
        // A count read may make the text too large before the left word
        // is found to be no variable: the error says it may not come.
        Agree_case{"count_read_may_pass_the_limit_first", "_yan_ s = 1 uwu s (N:) t * s",
                   "{path}:1:26: warning: if the number read is large enough, the run ends here with \"Error in *: "
                   "result is too large\"\n"
                   "{path}:1:26: error: the run ends here with \"Error in *: t is not a variable\", if the line read "
                   "at 1:13 is an integer: `t` is not a variable, so `*` has nowhere to store its result; did you "
                   "mean `s`?\n",
                   {{"3\n", "N:Error in *: t is not a variable\n", 1},
                    {"99999999999\n", "N:Error in *: result is too large\n", 1}}},
        Agree_case{"number_read_may_be_zero", "_yan_ n = 1 uwu n (N:) _yan_ x = 5 x / n owo x",
                   "{path}:1:38: warning: if the number read is 0, the run ends here with \"Error in /: division by "
                   "zero\"\n",
                   {{"0\n", "N:Error in /: division by zero\n", 1}, {"2\n", "N:2.5\n", 0}}},
        // A line read, repeated by its own length twice: 5,000 characters
        // pass the size limit before the run reaches the "_wow_".
        Agree_case{"line_read_squared_past_the_limit",
                   "_shyan_ s = a uwu s s * s s * s _wow_",
                   std::string("{path}:1:23: ") + too_large_star + "{path}:1:29: " + too_large_star +
                       "{path}:1:33: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` "
                       "always ends the run\n",
                   {{long_lines, ">>>Error in *: result is too large\n", 1},
                    {"ab\n", ">>>Error in _wow_: go read docs u clown\n", 1}}},
        // No error follows: the long line's warnings are not said.
        Agree_case{"line_read_grown_with_no_error_after",
                   "_shyan_ s = a uwu s s * s s + s owo s",
                   "",
                   {{"ab\n", ">>>abababab\n", 0}}},
        // A count beyond 64 bits held in a variable is known as well as one
        // written in the operation.
        Agree_case{"variable_count_past_64_bits_too_short",
                   "_shyan_ s = a _yan_ n = 99999999999999999999 uwu s s / n owo s",
                   "{path}:1:54: error: the run ends here with \"Error in /: _shyan_ variable is too short\": no "
                   "text is as long as the count\n"
                   "{path}:1:58: " +
                       std::string(never_run_2),
                   {{"abc\n", ">>>Error in /: _shyan_ variable is too short\n", 1},
                    {"\n", ">>>Error in /: _shyan_ variable is too short\n", 1}}},
        Agree_case{"variable_count_past_64_bits_too_large",
                   "_shyan_ s = a _yan_ n = 99999999999999999999 uwu s s + n owo s",
                   "{path}:1:54: error: the run ends here with \"Error in +: result is too large\": the padded text "
                   "would pass the size limit\n"
                   "{path}:1:58: " +
                       std::string(never_run_2),
                   {{"abc\n", ">>>Error in +: result is too large\n", 1}}},
        // A text of 400,000 characters takes 1,200,000 bytes: the limit is
        // passed in bytes, not in characters.
        Agree_case{"padded_past_the_limit_in_bytes",
                   "_shyan_ s = 日 s * 400000 s + 1073341824 _wow_",
                   std::string("{path}:1:17: ") + exact_budget_note +
                       "{path}:1:28: error: the run ends here with \"Error in +: result is too large\"\n"
                       "{path}:1:41: warning: this word never runs, as the run ends before; intended if it is only "
                       "a note\n",
                   {{"", "Error in +: result is too large\n", 1}}},
        Agree_case{"repeated_past_the_limit_in_bytes",
                   "_shyan_ s = 日 s * 400000 s * 1000 _wow_",
                   std::string("{path}:1:17: ") + exact_budget_note +
                       "{path}:1:28: error: the run ends here with \"Error in *: result is too large\"\n"
                       "{path}:1:35: warning: this word never runs, as the run ends before; intended if it is only "
                       "a note\n",
                   {{"", "Error in *: result is too large\n", 1}}},
        // Found by random scripts: a long line read, grown in a repeat, passes
        // the size limit before the error claimed later.
        Agree_case{"y_squared_in_a_repeat",
                   "_yan_ x = 2 _shyan_ y = (x) _yan_ s = hello _shyan_ t = 0 _shyan_ n = 0 _yan_ a = -1 uwu y () "
                   "_Glorp_ y * y a owo (p) _Qo_ t / x _Qo_ -9223372036854775808 owo x ٣ _cheh_ a = -3",
                   "{path}:1:105: warning: if the text read is long enough, the run ends here with \"Error in *: "
                   "result is too large\"\n"
                   "{path}:1:126: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the "
                   "text holds 1 character; / 2 needs at least 3\n"
                   "{path}:1:130: warning: the 9 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   {{long_lines, "p\n33333333333333\nError in *: result is too large\n", 1},
                    {zeros, "p\n33333333333333\np\nError in /: _shyan_ variable is too short\n", 1}}},
        Agree_case{
            "text_times_line_read_in_nested_repeats",
            "_shyan_ x = -1 _yan_ y = 5 _yan_ s = 2 _shyan_ t = hello _shyan_ n = hello _yan_ a = abc _yan_ s = 2 uwu "
            "x (>) t + -9223372036854775808 owo y n + y _Glorp_ 007 uwu x uwu n (>) _Glorp_ 1_000 owo y n / 0 n * x "
            "_Qo_ _Qo_ t / t",
            "{path}:1:199: warning: if the text read is at most 0 characters long, the run ends here with \"Error in "
            "/: _shyan_ variable is too short\"\n"
            "{path}:1:205: warning: if the text read is long enough, the run ends here with \"Error in *: result is "
            "too large\"\n"
            "{path}:1:221: error: the run ends here with \"Error in / Killer Bee\": `/` takes no text on the right of "
            "a text\n",
            {{long_lines, ">5\n>>>>5\n33333333333333\n5\nError in *: result is too large\n", 1},
             {zeros, ">5\n>>>>5\n33333333333333\n5\n33333333333333\n>>>>5\n33333333333333\n5\nError in / Killer Bee\n",
              1}}},
        Agree_case{"line_read_squared_and_summed_in_a_repeat",
                   "_shyan_ x = 5 _shyan_ y = ñandú _shyan_ s = hello _shyan_ t = 3 _shyan_ n = 1 _yan_ a = 1 _yan_ a "
                   "= ٣ uwu n (>) a * (x) _yan_ y = hello _Glorp_ n * n + uwu t t + n _Qo_ owo n y * a _Glorp_ n / x "
                   "_yan_ n = -9223372036854775808 _Qo_",
                   "{path}:1:147: warning: if the text read is long enough, the run ends here with \"Error in *: "
                   "result is too large\"\n"
                   "{path}:1:151: warning: if the text read is long enough, the run ends here with \"Error in +: "
                   "result is too large\"\n"
                   "{path}:1:161: warning: if the text read is long enough, the run ends here with \"Error in +: "
                   "result is too large\"\n"
                   "{path}:1:178: error: the run ends here with \"Error in *: hello is not an integer\"\n"
                   "{path}:1:182: warning: the 9 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   {{long_lines, ">33333333333333\nError in *: result is too large\n", 1},
                    {zeros, ">33333333333333\n0uwu0uwu0uwu0uwuuwu\nError in *: hello is not an integer\n", 1}}},
        Agree_case{
            "text_times_line_read_three_repeats_deep",
            "_shyan_ x = () _shyan_ y = (x) _shyan_ s = 日本 _shyan_ t = 日本 _shyan_ n = 3 _shyan_ a = ab uwu y _yan_ "
            "x = 日本 _Glorp_ uwu x uwu a (N:) _Qo_ _shyan_ n = -9223372036854775808 uwu y _Glorp_ _Glorp_ _Glorp_ s * "
            "y _Qo_ y - 10 _Qo_ uwu s () _wow_ _Qo_ n / 007 s * 10",
            "{path}:1:205: warning: if the text read is long enough, the run ends here with \"Error in *: result is "
            "too large\"\n"
            "{path}:1:235: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always ends "
            "the run\n"
            "{path}:1:241: warning: the 7 words from here on never run, as the run ends before; intended if they are "
            "only notes\n",
            {{long_lines,
              ">>>>>>N:33333333333333\n>>>N:>>>33333333333333\n33333333333333\nError in *: result is too large\n", 1},
             {zeros,
              ">>>>>>N:33333333333333\n>>>N:>>>33333333333333\n33333333333333\n33333333333333\nError in _wow_: go read "
              "docs u clown\n",
              1}}},
        // The first pass converts the line read into `a`, a later one the line
        // read into `y` itself: each pass's line is said.
        Agree_case{"each_pass_says_its_own_line_not_an_integer",
                   "_yan_ x = 1 _yan_ y = a _yan_ s = 日本 _yan_ t = 日本 _shyan_ n = abc _shyan_ a = -1 _Glorp_ uwu a "
                   "_shyan_ t = 日本 y * abc uwu y _Qo_ + owo t _Glorp_ uwu t s * a _shyan_ x = 9223372036854775807 "
                   "_Qo_ owo y _shyan_ a = s + uwu y (N:)",
                   "{path}:1:113: warning: if the line read into `a` is not an integer, the run ends here with \"Error "
                   "in *: a is not an integer\"\n"
                   "{path}:1:113: warning: if the line read is not an integer (nor a variable's name), the run ends "
                   "here with \"Error in *: LINE is not an integer\"\n"
                   "{path}:1:130: error: the run ends here with \"Error in +: _Qo_ is not a variable\": `_Qo_` is not "
                   "a variable, so `+` has nowhere to store its result\n"
                   "{path}:1:136: warning: the 22 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   {{mixed_lines, ">>>>>>33333333333333\n>>>Error in *:  is not an integer\n", 1},
                    {zeros, ">>>>>>33333333333333\n>>>>>>Error in +: _Qo_ is not a variable\n", 1}}},
        // A number read takes at most 3.33 bits a digit of a line, and a
        // line at most 2^30 digits: squared, one of about 650 million digits
        // passes the 2^32 bits of an integer at the `*`, before the `_wow_`.
        // Only the finding is checked for it: reading such a line takes GMP
        // minutes.
        Agree_case{"number_read_squared_may_pass_the_limit", "_yan_ x = 1 uwu x (N:) x * x _wow_",
                   "{path}:1:26: warning: if the number read is large enough, the run ends here with \"Error in *: "
                   "result is too large\"\n" +
                       Wow_if_integer_at(30),
                   {{"3\n", "N:Error in _wow_: go read docs u clown\n", 1},
                    {"-99999999999999999999999\n", "N:Error in _wow_: go read docs u clown\n", 1}}},
        // A quotient past the largest double: a line of 400 digits.
        Agree_case{"number_read_divided_past_a_double", "_yan_ x = 1 uwu x (N:) x / 1 _wow_",
                   "{path}:1:26: warning: if the number read is large enough, the run ends here with \"Error in /: "
                   "result is too large\"\n" +
                       Wow_if_integer_at(30),
                   {{std::string(400, '9') + "\n", "N:Error in /: result is too large\n", 1},
                    {std::string(300, '9') + "\n", "N:Error in _wow_: go read docs u clown\n", 1}}},
        // A number of the script's own divided by a number read: the smaller
        // the divisor, the larger the quotient.
        Agree_case{"big_number_divided_by_a_number_read",
                   "_yan_ y = 1 uwu y (N:) _yan_ x = " + std::string(340, '9') + " x / y _wow_",
                   "{path}:1:377: warning: if the number read is 0, the run ends here with \"Error in /: division by "
                   "zero\"\n"
                   "{path}:1:377: warning: if the number read is small enough, the run ends here with \"Error in /: "
                   "result is too large\"\n" +
                       Wow_if_integer_at(381),
                   {{"1\n", "N:Error in /: result is too large\n", 1},
                    {"1" + std::string(300, '0') + "\n", "N:Error in _wow_: go read docs u clown\n", 1}}},
        // A number read doubled on each of 2^14 passes: the check walks
        // the inner stretches once, and says that passes it does not follow
        // may pass the limit (a line of 650 million digits, doubled 2^14
        // times, would).
        Agree_case{"number_read_doubled_in_a_nest",
                   "_yan_ x = 1 uwu x (N:) " + Repeated("_Glorp_", 14) + " x + x " + Repeated("_Qo_", 14) + " _wow_",
                   "{path}:1:138: warning: if the number read is large enough, the run ends here with \"Error in +: "
                   "result is too large\"\n" +
                       Wow_if_integer_at(212),
                   {{"0\n", "N:" + Lines("33333333333333", 16383) + "Error in _wow_: go read docs u clown\n", 1}}},
        // A count added on each pass grows a number read by a bit at most
        // for each stretch: no warning.
        Agree_case{"count_added_to_a_number_read_in_a_nest",
                   "_yan_ x = 1 uwu x (N:) " + Repeated("_Glorp_", 14) + " x + 1 " + Repeated("_Qo_", 14) + " _wow_",
                   Wow_if_integer_at(212),
                   {{"-5\n", "N:" + Lines("33333333333333", 16383) + "Error in _wow_: go read docs u clown\n", 1}}},
        // A number the script makes, grown in stretches the check walks
        // once: doubled 2^14 times it may pass the limit as far as the
        // check follows it, and is noted; a count added, or a product by a
        // count, is bounded on all 2^14 passes (16,384 bits), and is not.
        Agree_case{"number_doubled_in_a_nest_is_noted",
                   "_yan_ x = 1 " + Repeated("_Glorp_", 14) + " x + x " + Repeated("_Qo_", 14) + " _wow_",
                   "{path}:1:127: note: the check does not follow this number's size on the passes it does not walk; "
                   "if it passes the limit, the run ends here with \"Error in +: result is too large\"\n"
                   "{path}:1:201: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always "
                   "ends the run\n",
                   {{"", Lines("33333333333333", 16383) + "Error in _wow_: go read docs u clown\n", 1}}},
        // No error follows: the note is not said.
        Agree_case{"number_doubled_in_a_nest_with_no_error_after",
                   "_yan_ x = 1 " + Repeated("_Glorp_", 14) + " x + x " + Repeated("_Qo_", 14) + " owo (done)",
                   "",
                   {{"", Lines("33333333333333", 16383) + "done\n", 0}}},
        Agree_case{"number_multiplied_by_a_count_in_a_nest",
                   "_yan_ x = 1 " + Repeated("_Glorp_", 14) + " x * 2 " + Repeated("_Qo_", 14) + " _wow_",
                   "{path}:1:201: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always "
                   "ends the run\n",
                   {{"", Lines("33333333333333", 16383) + "Error in _wow_: go read docs u clown\n", 1}}},
        // Doubled on each of 2^40 passes, it passes the limit on the 2^32nd:
        // too many passes to run here, so only the note is checked.
        Agree_case{"number_multiplied_in_forty_stretches_is_noted",
                   "_yan_ x = 1 " + Repeated("_Glorp_", 40) + " x * 2 " + Repeated("_Qo_", 40) + " _wow_",
                   "{path}:1:335: note: the check does not follow this number's size on the passes it does not walk; "
                   "if it passes the limit, the run ends here with \"Error in *: result is too large\"\n"
                   "{path}:1:539: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always "
                   "ends the run\n",
                   {}}));

}  // namespace
