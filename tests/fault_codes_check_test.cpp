// The check's column of the fault table: for each fault code a script
// whose run ends with it, and the exact report of --check on it. A fault
// that only input or the system brings has no row: the check reads no
// input, and each of its errors holds for the lines a run gets.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/faults.h"
#include "run_glorp.h"

namespace {

using namespace std::chrono_literals;

struct Check_row {
  Fault_code code;
  std::string script;
  std::string report;  // "{path}" for the script's path
};

void PrintTo(const Check_row& c, std::ostream* os) { *os << Fault_name(c.code); }

class Fault_check : public testing::TestWithParam<Check_row> {};

TEST_P(Fault_check, Finds_the_fault_before_the_run) {
  const Check_row& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  const Glorp_run check = Spawn_glorp({.time_limit = 10s, .arguments = {"--check", path}});
  EXPECT_EQ(check.output, Substituted(c.report, dir.path));
  EXPECT_EQ(check.status, 1);
}

const std::vector<Check_row> check_rows = {
    {Fault_code::refused_types, "_cheh_ a = 1 a + 1",
     "{path}:1:16: error: the run ends here with \"Error in +\": `+` takes no arr\n"},
    {Fault_code::killer_bee, "_shyan_ s = a s / b",
     "{path}:1:17: error: the run ends here with \"Error in / Killer Bee\": `/` takes no text on the right of a "
     "text\n"},
    {Fault_code::too_short, "_shyan_ s = abc s / 3",
     "{path}:1:19: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the text holds 3 "
     "characters; / 3 needs at least 4\n"},
    {Fault_code::division_by_zero, "_yan_ y = 1 y / 0",
     "{path}:1:15: error: the run ends here with \"Error in /: division by zero\": the right operand counts as 0\n"},
    {Fault_code::not_an_integer, "_yan_ y = abc y + 1",
     "{path}:1:17: error: the run ends here with \"Error in +: abc is not an integer\"\n"},
    {Fault_code::not_a_variable, "_yan_ name = 1 nme + 1",
     "{path}:1:20: error: the run ends here with \"Error in +: nme is not a variable\": `nme` is not a variable, so "
     "`+` has nowhere to store its result; did you mean `name`?\n"},
    {Fault_code::result_too_large, "_shyan_ s = ab s * 999999999999",
     "{path}:1:18: error: the run ends here with \"Error in *: result is too large\"\n"},
    {Fault_code::missing_right_operand, "_yan_ x = 1 x +",
     "{path}:1:15: error: the run ends here with \"Error in +: missing right operand\": `+` is the last word: it "
     "needs a word on its right\n"},
    {Fault_code::missing_value, "owo (a) _yan_ x =",
     "{path}:1:9: error: the run ends here with \"Error in _yan_: missing value\": `_yan_` needs a name, `=` and a "
     "value: the script ends first\n"},
    {Fault_code::nothing_to_print, "owo nme",
     "{path}:1:1: error: the run ends here with \"Error in owo\": `nme` is neither a variable nor a parenthesised "
     "word\n"},
    // The read's own fault depends on the line; the error after it holds
    // for the lines that are integers, and says so.
    {Fault_code::read_not_integer, "_yan_ n = 0 uwu n (Age:) n / 0",
     "{path}:1:28: error: the run ends here with \"Error in /: division by zero\", if the line read at 1:13 is an "
     "integer: the right operand counts as 0\n"},
    {Fault_code::wow, "owo (a) _wow_",
     "{path}:1:9: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always ends the "
     "run\n"},
    {Fault_code::no_open_glorp, "_Glorp_ _Qo_ _Qo_",
     "{path}:1:14: error: the run ends here with \"Error in _Qo_: no _Glorp_ is open\": no `_Glorp_` is open: each "
     "one before is closed\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fault_check, testing::ValuesIn(check_rows),
                         [](const testing::TestParamInfo<Check_row>& info) {
                           return std::string(Fault_name(info.param.code));
                         });

// Every fault code has its row above, or is one the check cannot foresee.
TEST(Fault_check_table, Has_a_row_for_every_code_it_can_foresee) {
  const std::set<std::string> unforeseen = {
      "number_too_large",   // a number of 1.3 billion digits: past the check's budget for a value
      "not_enough_memory",  // the system's memory
      "no_input",           // standard input, which the check does not read
      "input_too_long",
      "input_failed",
      "input_not_utf8",
      "too_many_glorps",    // 2^24 markers pending: more steps than the check walks
      "too_many_qos",
      "output_failed",      // standard output
      "no_path",            // the script file, before any check
      "path_too_long",
      "unreadable_script",
      "script_not_utf8",
  };
  std::set<std::string> rows;
  for (const Check_row& c : check_rows) EXPECT_TRUE(rows.insert(std::string(Fault_name(c.code))).second);
  for (size_t i = 0; i < fault_code_count; ++i) {
    const std::string name(Fault_name(static_cast<Fault_code>(i)));
    EXPECT_TRUE(rows.count(name) + unforeseen.count(name) == 1) << name;
  }
}

}  // namespace
