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
                   {{"0\n", "N:Error in /: division by zero\n", 1}, {"2\n", "N:2.5\n", 0}}}));

}  // namespace
