// One row per fault code: the exact error line a run ends with, and the
// first line of the note that a terminal on standard error gets (the
// word at fault and why), chosen by the code.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/faults.h"
#include "run_glorp.h"
#include "terminal.h"

namespace {

struct Fault_case {
  Fault_code code;
  std::string script;
  std::string input;   // standard input, a pipe
  std::string output;  // standard output, a pipe
  // The note's first line on the terminal, "{path}" for the script's path;
  // empty: no note (a fault before the run has no statement to show).
  std::string note;
  // When set, the shell command that starts glorp ($GLORP), with {path}
  // and {dir} replaced: for standard streams a pipe cannot give.
  std::string shell = {};
  std::vector<std::string> arguments = {"{path}"};
};

void PrintTo(const Fault_case& c, std::ostream* os) { *os << Fault_name(c.code); }

// The first line of what the terminal got.
std::string First_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class Fault_row : public testing::TestWithParam<Fault_case> {};

TEST_P(Fault_row, Ends_with_its_line_and_its_cause) {
  const Fault_case& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  Terminal_setup setup{.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true};
  for (const std::string& argument : c.arguments) setup.arguments.push_back(Substituted(argument, dir.path));
  if (!c.shell.empty()) setup.shell_command = Substituted(c.shell, dir.path);
  const Child run = Run_on_terminal(setup, c.input);
  EXPECT_EQ(run.output, Substituted(c.output, dir.path));
  EXPECT_EQ(First_line(run.terminal), Substituted(c.note, dir.path)) << run.terminal;
  EXPECT_EQ(run.status, 1);
}

const std::string long_path(70'000, 'p');

const std::vector<Fault_case> fault_cases = {
    {Fault_code::refused_types, "_cheh_ a = 1 a + 1", "", "Error in +\n",
     "{path}:1:16: in `a + 1`: `+` does not take an arr (`a`) on its left and an int (`1`) on its right"},
    {Fault_code::killer_bee, "_shyan_ s = a s / b", "", "Error in / Killer Bee\n",
     "{path}:1:17: in `s / b`: `/` does not take a str (`s`) on its left and a str (`b`) on its right"},
    {Fault_code::too_short, "_shyan_ s = abc s / 3", "", "Error in /: _shyan_ variable is too short\n",
     "{path}:1:17: in `s / 3`: `s` holds 3 characters; / 3 needs at least 4"},
    {Fault_code::division_by_zero, "_yan_ y = 1 y / 0", "", "Error in /: division by zero\n",
     "{path}:1:17: in `y / 0`: `0` counts as 0"},
    {Fault_code::not_an_integer, "_yan_ y = abc y + 1", "", "Error in +: abc is not an integer\n",
     "{path}:1:15: in `y + 1`: `y` is an int whose value, \"abc\", is not an integer"},
    {Fault_code::not_a_variable, "_yan_ name = 1 nme + 1", "", "Error in +: nme is not a variable\n",
     "{path}:1:16: in `nme + 1`: `nme` is not a variable, so `+` has nowhere to store its result; did you mean "
     "`name`?"},
    {Fault_code::result_too_large, "_shyan_ s = ab s * 999999999999", "", "Error in *: result is too large\n",
     "{path}:1:18: in `s * 999999999999`"},
    {Fault_code::missing_right_operand, "_yan_ x = 1 x +", "", "Error in +: missing right operand\n",
     "{path}:1:15: in `x +`: `+` is the last word: it needs a word on its right"},
    {Fault_code::missing_value, "owo (a) _yan_ x =", "", "a\nError in _yan_: missing value\n",
     "{path}:1:9: in `_yan_ x =`: `_yan_` needs a name, `=` and a value: the script ends first"},
    {Fault_code::nothing_to_print, "owo nme", "", "Error in owo\n",
     "{path}:1:5: in `owo nme`: `nme` is neither a variable nor a parenthesised word"},
    {Fault_code::read_not_integer, "_yan_ n = 0 uwu n (Age:)", "forty\n", "Age:Error in uwu: man, you are in the mute\n",
     "{path}:1:17: in `uwu n (Age:)`: the line read, \"forty\", is not an integer, and `n` is an int"},
    {Fault_code::no_input, "_shyan_ s = a uwu s (Say:)", "", "Say:Error in uwu: no input\n",
     "{path}:1:15: in `uwu s (Say:)`: standard input ended before the line that this `uwu` reads"},
    {Fault_code::input_failed, "uwu owo (no)", "", ">>>Error in uwu: cannot read standard input: Is a directory\n",
     "{path}:1:1: in `uwu`", "exec \"$GLORP\" {path} < {dir}"},
    {Fault_code::input_not_utf8, "_shyan_ s = a uwu s", "\xff\n", ">>>Error in uwu: input is not UTF-8 text\n",
     "{path}:1:15: in `uwu s`"},
    {Fault_code::wow, "owo (a) _wow_", "", "a\nError in _wow_: go read docs u clown\n",
     "{path}:1:9: in `_wow_`: `_wow_` always ends the run"},
    {Fault_code::no_open_glorp, "_Glorp_ _Qo_ _Qo_", "", "33333333333333\nError in _Qo_: no _Glorp_ is open\n",
     "{path}:1:14: in `_Qo_`: no `_Glorp_` is open: each one before is closed"},
    // The line cannot be written: standard error says so, and no note.
    {Fault_code::output_failed, "owo (a)", "", "", "glorp: cannot write standard output",
     "exec \"$GLORP\" {path} > /dev/full"},
    {Fault_code::no_path, "", "", "File directory: Error in file: no path given\n", "", "", {}},
    {Fault_code::path_too_long, "", "", "Error in file: path is too long\n", "", "", {long_path}},
    {Fault_code::unreadable_script, "", "", "Error in file: cannot read {dir}/none: No such file or directory\n", "",
     "", {"{dir}/none"}},
    {Fault_code::script_not_utf8, "owo (\xff)", "", "Error in file: {path} is not UTF-8 text\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fault_row, testing::ValuesIn(fault_cases),
                         [](const testing::TestParamInfo<Fault_case>& info) {
                           return std::string(Fault_name(info.param.code));
                         });

// Every fault code has its row above, or a test of its own where reaching
// it takes more than a quick run.
TEST(Fault_table, Has_a_row_for_every_code) {
  const std::set<std::string> heavy = {
      "number_too_large",   // a number of 1.3 billion digits (bad_input_test.cpp)
      "not_enough_memory",  // a memory limit (memory_test.cpp)
      "input_too_long",     // a line over 1 GiB (bad_input_test.cpp)
      "too_many_glorps",    // 2^24 markers pending at once (repeat_test.cpp)
      "too_many_qos",
  };
  std::set<std::string> rows;
  for (const Fault_case& c : fault_cases) EXPECT_TRUE(rows.insert(std::string(Fault_name(c.code))).second);
  for (size_t i = 0; i < fault_code_count; ++i) {
    const std::string name(Fault_name(static_cast<Fault_code>(i)));
    EXPECT_TRUE(rows.count(name) + heavy.count(name) == 1) << name;
  }
}

// The door writes one error line, always: where memory is too short for
// the note (its "did you mean" looks through 200,000 names), the note is
// given up, never followed by a second line.
TEST(Fault_note, Under_tight_memory_gives_up_without_a_second_line) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  std::string script;
  for (size_t i = 0; i < 200'000; ++i) {
    script.push_back('w');
    for (size_t n = i, k = 0; k < 5; ++k, n /= 26) script.push_back(static_cast<char>('a' + n % 26));
    script.push_back(' ');
  }
  script += "owo nme";
  const Temp_dir dir;
  const std::string path = Write_script(dir, script);
  const Child run = Run_on_terminal({.input_on_terminal = false,
                                     .output_on_terminal = false,
                                     .errors_on_terminal = true,
                                     .arguments = {path},
                                     .address_space_kib = 24576},
                                    "");
  EXPECT_EQ(run.output, "Error in owo\n");
  EXPECT_EQ(run.terminal.find("Error in"), std::string::npos) << run.terminal;
  EXPECT_EQ(run.status, 1);
}

}  // namespace
