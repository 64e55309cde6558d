// Where an error is: the note that follows an error line when standard
// error is a terminal (a pseudo-terminal here).
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"
#include "terminal.h"

namespace {

// ---- where the error is ----

struct Note_case {
  const char* name;
  std::string script;
  std::string input;
  std::string output;  // standard output, a pipe
  std::string note;    // on the terminal; "{path}" stands for the script's path
};

void PrintTo(const Note_case& c, std::ostream* os) { *os << c.name; }

class Error_note : public testing::TestWithParam<Note_case> {};

// Standard error alone is the terminal: standard output keeps exactly the
// error line, and the note goes to the terminal.
TEST_P(Error_note, Follows_the_error_line_on_standard_error) {
  const Note_case& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  const Child run = Run_on_terminal(
      {.input_on_terminal = false, .output_on_terminal = false, .errors_on_terminal = true, .arguments = {path}},
      c.input);
  const std::string note = Substituted(c.note, dir.path);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.terminal, note);
  EXPECT_EQ(run.status, c.output.find("Error in") == std::string::npos ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Error_note,
    testing::Values(
        // The word at fault, why, and the nearest declared name.
        Note_case{"print", "_yan_ name = 1\nowo name\n    owo nme\n", "", "1\nError in owo\n",
                  "{path}:3:9: in `owo nme`: `nme` is neither a variable nor a parenthesised word; did you mean "
                  "`name`?\n    owo nme\n        ^\n" "(glorp --check finds this error before a run)\n"},
        // The third "owo", not the first word with its text.
        Note_case{"same_word_earlier", "owo (a) owo (b)\r\nowo (c) owo c", "", "a\nb\nc\nError in owo\n",
                  "{path}:2:13: in `owo c`: `c` is neither a variable nor a parenthesised word\nowo (c) owo c\n"
                  "            ^\n" "(glorp --check finds this error before a run)\n"},
        Note_case{"operator", "_yan_ n = 1\n\tn + 1 m + 1", "", "Error in +: m is not a variable\n",
                  "{path}:2:8: in `m + 1`: `m` is not a variable, so `+` has nowhere to store its result; did you "
                  "mean `n`?\n\tn + 1 m + 1\n\t      ^\n" "(glorp --check finds this error before a run)\n"},
        Note_case{"read", "_shyan_ s = a\nuwu s (Say:)", "", "Say:Error in uwu: no input\n",
                  "{path}:2:1: in `uwu s (Say:)`: standard input ended before the line that this `uwu` reads\n"
                  "uwu s (Say:)\n^\n"},
        // What the user typed is the cause: the check cannot know it.
        Note_case{"read_no_integer", "_yan_ n = 0\nuwu n (Age:)", "forty\n",
                  "Age:Error in uwu: man, you are in the mute\n",
                  "{path}:2:5: in `uwu n (Age:)`: the line read, \"forty\", is not an integer, and `n` is an int\n"
                  "uwu n (Age:)\n    ^\n"},
        Note_case{"too_short", "_shyan_ s = abc s / 3", "", "Error in /: _shyan_ variable is too short\n",
                  "{path}:1:17: in `s / 3`: `s` holds 3 characters; / 3 needs at least 4\n"
                  "_shyan_ s = abc s / 3\n                ^\n" "(glorp --check finds this error before a run)\n"},
        Note_case{"two_texts", "_shyan_ s = a _shyan_ t = b s - t", "", "Error in -\n",
                  "{path}:1:31: in `s - t`: `-` does not take a str (`s`) on its left and a str (`t`) on its "
                  "right\n_shyan_ s = a _shyan_ t = b s - t\n                              ^\n" "(glorp --check finds this error before a run)\n"},
        Note_case{"second_pass", "_Glorp_ owo (x) _Qo_ _Qo_", "", "x\n33333333333333\nx\nError in _Qo_: no _Glorp_ is open\n",
                  "{path}:1:22: in `_Qo_`: no `_Glorp_` is open: each one before is closed\n"
                  "_Glorp_ owo (x) _Qo_ _Qo_\n                     ^\n" "(glorp --check finds this error before a run)\n"},
        // Columns count characters; a control character shows as its
        // escape, and the caret goes past all of it.
        Note_case{"after_other_characters", "owo (\xc3\xa9\x1b) _wow_", "", "\xc3\xa9\x1b\nError in _wow_: go read docs u clown\n",
                  "{path}:1:10: in `_wow_`: `_wow_` always ends the run\nowo (\xc3\xa9\\x1b) _wow_\n            ^\n"
                  "(glorp --check finds this error before a run)\n"},
        // A word of the statement that would drive the terminal (an OSC
        // that sets the title, a C1 CSI, a right-to-left override) is
        // shown escaped in the note's first line and in the line under it;
        // standard output keeps the bytes.
        Note_case{"controls_in_the_statement", "owo (a)\nowo t\x1b]0;pwned\x07\xc2\x9b" "2J\xe2\x80\xae" "cba", "",
                  "a\nError in owo\n",
                  "{path}:2:5: in `owo t\\x1b]0;pwned\\x07<U+009B>2J<U+202E>cba`: `t\\x1b]0;pwned\\x07<U+009B>2J"
                  "<U+202E>cba` is neither a variable nor a parenthesised word\n"
                  "owo t\\x1b]0;pwned\\x07<U+009B>2J<U+202E>cba\n    ^\n"
                  "(glorp --check finds this error before a run)\n"},
        Note_case{"controls_before_the_place", "_yan_ n\x1b[31m = 1 owo n\x1b[31m owo \xe2\x81\xa6m", "",
                  "1\nError in owo\n",
                  "{path}:1:33: in `owo <U+2066>m`: `<U+2066>m` is neither a variable nor a parenthesised word\n"
                  "_yan_ n\\x1b[31m = 1 owo n\\x1b[31m owo <U+2066>m\n" +
                      std::string(38, ' ') + "^\n(glorp --check finds this error before a run)\n"},
        // Wide characters take two columns, combining ones none.
        Note_case{"wide_characters", "_shyan_ s = \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 s / 9", "",
                  "Error in /: _shyan_ variable is too short\n",
                  "{path}:1:19: in `s / 9`: `s` holds 2 characters; / 9 needs at least 10\n"
                  "_shyan_ s = \xe6\x97\xa5\xe6\x9c\xac e\xcc\x81 s / 9\n                   ^\n" "(glorp --check finds this error before a run)\n"},
        // 80 columns without COLUMNS or a size of the terminal.
        Note_case{"long_line", "owo (a) " + std::string(100, 'x') + " owo " + std::string(100, 'y'), "",
                  "a\nError in owo\n",
                  "{path}:1:114: in `owo " + std::string(56, 'y') + "...`: `" + std::string(30, 'y') +
                      "`... is neither a variable nor a parenthesised word\n..." + std::string(18, 'x') + " owo " +
                      std::string(50, 'y') + "...\n" + std::string(26, ' ') + "^\n" "(glorp --check finds this error before a run)\n"},
        Note_case{"no_error", "owo (fine)", "", "fine\n", ""}),
    Name_of());

// The script's path is shown escaped as well: a file name can hold any
// byte but '/' and NUL.
TEST(Error_note_place, Shows_a_path_with_control_bytes_escaped) {
  const Temp_dir dir;
  const std::string name = "e\x1b[2Jvil\xc2\x9b\xe2\x80\xae\xff.glorp";
  Write_file(dir.path + "/" + name, "owo x");
  const Child run = Run_on_terminal({.input_on_terminal = false,
                                     .output_on_terminal = false,
                                     .errors_on_terminal = true,
                                     .arguments = {dir.path + "/" + name}},
                                    "");
  EXPECT_EQ(run.output, "Error in owo\n");
  EXPECT_EQ(run.terminal, dir.path + "/e\\x1b[2Jvil<U+009B><U+202E>\\xff.glorp:1:5: in `owo x`: `x` is neither a "
                          "variable nor a parenthesised word\nowo x\n    ^\n(glorp --check finds this error before a run)\n");
  EXPECT_EQ(run.status, 1);
}

// The excerpt of a long line fits the terminal's width, and the caret
// stands under the word at fault, past wide characters.
TEST(Error_note_width, Fits_the_terminal_at_60_and_120_columns) {
  const std::string wide = "\xe6\x97\xa5";  // two columns
  const std::string script = "_yan_ name = 1 " + Repeat(wide, 40) + " owo nmae " + std::string(100, 'z');
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, script);
  const std::string at_60 = "..." + Repeat(wide, 5) + " owo nmae " + std::string(33, 'z') + "...";
  const std::string at_120 = "..." + Repeat(wide, 15) + " owo nmae " + std::string(73, 'z') + "...";
  // The width is COLUMNS's, unless the terminal tells its own.
  for (const auto& [columns, terminal_columns, excerpt, caret] :
       std::vector<std::tuple<std::string, unsigned short, std::string, size_t>>{
           {"60", 0, at_60, 3 + 10 + 5},
           {"120", 0, at_120, 3 + 30 + 5},
           {"120", 60, at_60, 3 + 10 + 5},
           {"", 120, at_120, 3 + 30 + 5}}) {
    SCOPED_TRACE(columns + " " + std::to_string(terminal_columns));
    const Child run = Run_on_terminal({.input_on_terminal = false,
                                       .output_on_terminal = false,
                                       .errors_on_terminal = true,
                                       .arguments = {path},
                                       .columns = columns,
                                       .terminal_columns = terminal_columns},
                                      "");
    EXPECT_EQ(run.output, "Error in owo\n");
    EXPECT_EQ(run.terminal, path + ":1:61: in `owo nmae`: `nmae` is neither a variable nor a parenthesised word; "
                            "did you mean `name`?\n" + excerpt + "\n" + std::string(caret, ' ') + "^\n" "(glorp --check finds this error before a run)\n");
  }
}

TEST(Error_note_place, Is_not_written_for_a_script_that_cannot_be_read) {
  const Temp_dir dir;
  const Child run = Run_on_terminal({.input_on_terminal = false,
                                     .output_on_terminal = false,
                                     .errors_on_terminal = true,
                                     .arguments = {dir.path + "/none.glorp"}},
                                    "");
  EXPECT_EQ(run.output, "Error in file: cannot read " + dir.path + "/none.glorp: No such file or directory\n");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
