// The check's warnings before a run whose standard error is a terminal (a
// pseudo-terminal here): at most five, then how many more; standard output
// exactly as without them; none with --quiet, none off a terminal, and
// none past the size the check takes before a run.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"
#include "startup/first_findings.h"
#include "terminal.h"

namespace {

using namespace std::chrono_literals;

struct Warning_case {
  std::string name;
  std::string script;                   // at {path}
  std::vector<std::string> arguments;   // "{path}" stands for the script's path
  std::string input;                    // standard input, a pipe
  std::string output;                   // standard output, a pipe
  std::string terminal;                 // standard error, the terminal
  int status = 0;
};

void PrintTo(const Warning_case& c, std::ostream* os) { *os << c.name; }

class Warnings_first : public testing::TestWithParam<Warning_case> {};

TEST_P(Warnings_first, On_the_terminal_before_the_run) {
  const Warning_case& c = GetParam();
  const Temp_dir dir;
  Write_script(dir, c.script);
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(Substituted(argument, dir.path));
  const Child run = Run_on_terminal({.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true,
                                     .arguments = arguments, .terminal_columns = 100},
                                    Substituted(c.input, dir.path));
  EXPECT_EQ(run.output, Substituted(c.output, dir.path));
  EXPECT_EQ(run.terminal, Substituted(c.terminal, dir.path));
  EXPECT_EQ(run.status, c.status);
}

const std::string owo_script = "_yan_ count = 0 count + 1 Owo count owo count\n";
const std::string owo_warning =
    ":1:27: warning: `Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?\n" +
    owo_script + std::string(26, ' ') + "^\n";

// Seven misspelt keywords, one a line.
const std::string seven_script = "Owo\nUwu\nowO\n_YAN_\n_qo_\n_glorp_\n_WOW_\nowo (done)\n";
std::string Case_warning(int line, std::string_view word, std::string_view keyword) {
  return "{path}:" + std::to_string(line) + ":1: warning: `" + std::string(word) + "` is not the keyword `" +
         std::string(keyword) + "` (case counts), so it is passed over; did you mean `" + std::string(keyword) +
         "`?\n" + std::string(word) + "\n^\n";
}
const std::string five_warnings = Case_warning(1, "Owo", "owo") + Case_warning(2, "Uwu", "uwu") +
                                  Case_warning(3, "owO", "owo") + Case_warning(4, "_YAN_", "_yan_") +
                                  Case_warning(5, "_qo_", "_Qo_");

INSTANTIATE_TEST_SUITE_P(
    Cases, Warnings_first,
    testing::Values(
        Warning_case{"one_warning", owo_script, {"{path}"}, "", "1\n", "{path}" + owo_warning},
        Warning_case{"at_most_five_then_how_many_more", seven_script, {"{path}"}, "", "done\n",
                     five_warnings + "and 2 more: glorp --check {path}\n"},
        Warning_case{"quiet", seven_script, {"-q", "{path}"}, "", "done\n", ""},
        Warning_case{"quiet_in_full", owo_script, {"--quiet", "{path}"}, "", "1\n", ""},
        Warning_case{"quiet_with_trace_output_untouched", owo_script, {"--quiet", "-e", "owo (a)"}, "", "a\n", ""},
        Warning_case{"none_for_a_script_without_mistakes", "_yan_ n = 1 owo n\n", {"{path}"}, "", "1\n", ""},
        Warning_case{"words_given_with_e", "", {"-e", "Owo (a) owo (b)"}, "", "b\n",
                     "-e:1:1: warning: `Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean "
                     "`owo`?\nOwo (a) owo (b)\n^\n"},
        Warning_case{"words_given_with_e_checked_again_with_e", "", {"-e", "Owo Uwu owO _YAN_ _qo_ _glorp_"}, "", "",
                     "-e:1:1: warning: `Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean "
                     "`owo`?\nOwo Uwu owO _YAN_ _qo_ _glorp_\n^\n"
                     "-e:1:5: warning: `Uwu` is not the keyword `uwu` (case counts), so it is passed over; did you mean "
                     "`uwu`?\nOwo Uwu owO _YAN_ _qo_ _glorp_\n    ^\n"
                     "-e:1:9: warning: `owO` is not the keyword `owo` (case counts), so it is passed over; did you mean "
                     "`owo`?\nOwo Uwu owO _YAN_ _qo_ _glorp_\n        ^\n"
                     "-e:1:13: warning: `_YAN_` is not the keyword `_yan_` (case counts), so it is passed over; did you "
                     "mean `_yan_`?\nOwo Uwu owO _YAN_ _qo_ _glorp_\n            ^\n"
                     "-e:1:19: warning: `_qo_` is not the keyword `_Qo_` (case counts), so it is passed over; did you "
                     "mean `_Qo_`?\nOwo Uwu owO _YAN_ _qo_ _glorp_\n                  ^\n"
                     "and 1 more: glorp --check -e WORDS\n"},
        // The path typed at the prompt: the warnings follow it.
        Warning_case{"path_typed_at_the_prompt", owo_script, {}, "{path}\n", "File directory: 1\n", "{path}" + owo_warning},
        // Past a certain error only the error's own note: not that the
        // words after it never run.
        Warning_case{"warnings_before_an_error_and_its_note", "Owo x\nowo y owo (never)\n", {"{path}"}, "", "Error in owo\n",
                     "{path}:1:1: warning: `Owo` is not the keyword `owo` (case counts), so it is passed over; did you "
                     "mean `owo`?\nOwo x\n^\n"
                     "{path}:2:5: in `owo y`: `y` is neither a variable nor a parenthesised word\nowo y owo (never)\n"
                     "    ^\n"
                     "(glorp --check finds this error before a run)\n",
                     1},
        // A first line for the system is no finding.
        Warning_case{"first_line_for_the_system", "#!/usr/bin/env glorp Owo\nowo (a)\n", {"{path}"}, "", "a\n", ""}),
    Name_of());

// A path is text from outside: its controls reach the terminal escaped,
// in the line of how many more too (here one that sets the terminal's
// title).
TEST(Warnings_first, A_path_with_controls_is_shown_escaped_in_every_line) {
  const Temp_dir dir;
  const std::string path = dir.path + "/t\x1b]0;X\a.glorp";
  Write_file(path, seven_script);
  const Child run = Run_on_terminal({.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true,
                                     .arguments = {path}, .terminal_columns = 100},
                                    "");
  const std::string shown = dir.path + "/t\\x1b]0;X\\x07.glorp";
  // The last line's path is quoted for the shell too: "]" and ";" are
  // special there.
  std::string expected = five_warnings + "and 2 more: glorp --check '{path}'\n";
  for (size_t at = 0; (at = expected.find("{path}", at)) != std::string::npos; at += shown.size())
    expected.replace(at, 6, shown);
  EXPECT_EQ(run.output, "done\n");
  EXPECT_EQ(run.terminal, expected);
  EXPECT_EQ(run.status, 0);
}

// The command of the last line, pasted into a shell, checks the same
// script: a path quoted only where a shell would read it otherwise.
TEST(Warnings_first, A_path_that_needs_quotes_is_quoted_for_the_shell) {
  const Temp_dir dir;
  const std::string path = dir.path + "/it's my script.glorp";
  Write_file(path, seven_script);
  const Child run = Run_on_terminal({.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true,
                                     .arguments = {path}, .terminal_columns = 100},
                                    "");
  std::string expected = five_warnings;
  for (size_t at = 0; (at = expected.find("{path}", at)) != std::string::npos; at += path.size())
    expected.replace(at, 6, path);
  expected += "and 2 more: glorp --check '" + dir.path + "/it'\\''s my script.glorp'\n";
  EXPECT_EQ(run.output, "done\n");
  EXPECT_EQ(run.terminal, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(Warnings_first, Check_command_quotes_as_a_shell_needs) {
  const struct {
    std::string path, command;
  } cases[] = {
      {"plain/path-1_2.glorp", "glorp --check plain/path-1_2.glorp"},
      {"@%+=:,./-_", "glorp --check @%+=:,./-_"},
      {"日本.glorp", "glorp --check 日本.glorp"},
      {"my script.glorp", "glorp --check 'my script.glorp'"},
      {"it's", "glorp --check 'it'\\''s'"},
      {"''", "glorp --check ''\\'''\\'''"},
      {"", "glorp --check ''"},
      {"a$b`c`\"d\"\\e", "glorp --check 'a$b`c`\"d\"\\e'"},
      {"~/x", "glorp --check '~/x'"},
      {"*.glorp", "glorp --check '*.glorp'"},
      {"a;b|c&d", "glorp --check 'a;b|c&d'"},
      {"tab\there", "glorp --check 'tab\\x09here'"},  // a control shows escaped
      {"-x.glorp", "glorp --check -- -x.glorp"},    // not an option
      {"-x y", "glorp --check -- '-x y'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Check_command(c.path, false), c.command) << c.path;
  EXPECT_EQ(Check_command("a b", true), "glorp --check -e WORDS");
}

// Standard error on a pipe: the same run writes nothing there.
TEST(Warnings_first, None_when_standard_error_is_no_terminal) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, seven_script);
  const Glorp_run run = Spawn_glorp({.time_limit = 20s, .arguments = {path}});
  EXPECT_EQ(run.output, "done\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

// A script past the size the check takes before a run (here by its
// words, each a misspelt keyword) starts at once without its warnings:
// its first line comes and the terminal holds nothing.
TEST(Warnings_first, Given_up_past_the_size_budget) {
  const Temp_dir dir;
  // The run writes its first line and waits for a line of input after
  // the prompt.
  std::string script = "owo (start) uwu Owo\n";
  for (size_t i = 0; i <= first_findings_max_words; ++i) script += "Owo\n";
  const std::string path = Write_script(dir, script);
  Child run = Start_on_terminal({.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true,
                                 .arguments = {path}, .time_limit = 60s});
  ASSERT_TRUE(Read_until(run, &Child::output, "start\n>>>"));
  // What the check would have written comes before the run's first line.
  Read_some(run, 50);
  EXPECT_EQ(run.terminal, "");
  EXPECT_TRUE(Send_signal(run, SIGKILL));
  Finish(run);
}

}  // namespace
