// Where an error is: the note that follows an error line when standard
// error is a terminal (a pseudo-terminal here).
#include <string>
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
        Note_case{"print", "_yan_ name = 1\nowo name\n    owo nme\n", "", "1\nError in owo\n",
                  "{path}:3:5: owo nme\n    owo nme\n    ^\n"},
        // The third "owo", not the first word with its text.
        Note_case{"same_word_earlier", "owo (a) owo (b)\r\nowo (c) owo c", "", "a\nb\nc\nError in owo\n",
                  "{path}:2:9: owo c\nowo (c) owo c\n        ^\n"},
        Note_case{"operator", "_yan_ n = 1\n\tn + 1 m + 1", "", "Error in +: m is not a variable\n",
                  "{path}:2:10: m + 1\n\tn + 1 m + 1\n\t        ^\n"},
        Note_case{"read", "_shyan_ s = a\nuwu s (Say:)", "", "Say:Error in uwu: no input\n",
                  "{path}:2:1: uwu s (Say:)\nuwu s (Say:)\n^\n"},
        Note_case{"second_pass", "_Glorp_ owo (x) _Qo_ _Qo_", "", "x\n33333333333333\nx\nError in _Qo_: no _Glorp_ is open\n",
                  "{path}:1:22: _Qo_\n_Glorp_ owo (x) _Qo_ _Qo_\n                     ^\n"},
        // Columns count characters; a control character shows as its
        // escape, and the caret goes past all of it.
        Note_case{"after_other_characters", "owo (\xc3\xa9\x1b) _wow_", "", "\xc3\xa9\x1b\nError in _wow_: go read docs u clown\n",
                  "{path}:1:10: _wow_\nowo (\xc3\xa9\\x1b) _wow_\n            ^\n"},
        // A word of the statement that would drive the terminal (an OSC
        // that sets the title, a C1 CSI, a right-to-left override) is
        // shown escaped in the note's first line and in the line under it;
        // standard output keeps the bytes.
        Note_case{"controls_in_the_statement", "owo (a)\nowo t\x1b]0;pwned\x07\xc2\x9b" "2J\xe2\x80\xae" "cba", "",
                  "a\nError in owo\n",
                  "{path}:2:1: owo t\\x1b]0;pwned\\x07<U+009B>2J<U+202E>cba\n"
                  "owo t\\x1b]0;pwned\\x07<U+009B>2J<U+202E>cba\n^\n"},
        Note_case{"controls_before_the_place", "_yan_ n\x1b[31m = 1 owo n\x1b[31m owo \xe2\x81\xa6m", "",
                  "1\nError in owo\n",
                  "{path}:1:29: owo <U+2066>m\n"
                  "_yan_ n\\x1b[31m = 1 owo n\\x1b[31m owo <U+2066>m\n" +
                      std::string(34, ' ') + "^\n"},
        Note_case{"long_line", "owo (a) " + std::string(100, 'x') + " owo " + std::string(100, 'y'), "",
                  "a\nError in owo\n",
                  "{path}:1:110: owo " + std::string(96, 'y') + "...\n..." + std::string(59, 'x') + " owo " +
                      std::string(76, 'y') + "...\n" + std::string(63, ' ') + "^\n"},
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
  EXPECT_EQ(run.terminal, dir.path + "/e\\x1b[2Jvil<U+009B><U+202E>\\xff.glorp:1:1: owo x\nowo x\n^\n");
  EXPECT_EQ(run.status, 1);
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
