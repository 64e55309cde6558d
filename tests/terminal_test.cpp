// Where the prompts go when standard input and standard output are a
// terminal (a pseudo-terminal here), and when only one of them is.
#include <string>

#include <gtest/gtest.h>

#include "run_glorp.h"
#include "terminal.h"

namespace {

// A prompted read and a pause, with output before and after them.
const std::string script = "owo (hi) _shyan_ s = x uwu s (Name:) owo s uwu owo (end)";

// Writes the script into dir and gives the lines that answer it: its path,
// a name and an empty line.
std::string Script_input(const Temp_dir& dir) {
  const std::string path = Write_script(dir, script);
  return path + "\nBob\n\n";
}

TEST(Terminal, Both_ends_terminal_prompts_on_standard_error) {
  const Temp_dir dir;
  const Child run = Run_on_terminal(true, true, Script_input(dir));
  EXPECT_EQ(run.terminal, "hi\nBob\nend\n");
  EXPECT_EQ(run.errors, "File directory: Name:>>>");
  EXPECT_EQ(run.status, 0);
}

TEST(Terminal, Output_a_pipe_prompts_on_standard_output) {
  const Temp_dir dir;
  const Child run = Run_on_terminal(true, false, Script_input(dir));
  EXPECT_EQ(run.output, "File directory: hi\nName:Bob\n>>>end\n");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Terminal, Input_a_pipe_prompts_on_standard_output) {
  const Temp_dir dir;
  const Child run = Run_on_terminal(false, true, Script_input(dir));
  EXPECT_EQ(run.terminal, "File directory: hi\nName:Bob\n>>>end\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

// Typing each line only once its prompt is shown: the lines written
// before a prompt are on the terminal by the time the prompt is.
TEST(Terminal, Dialogue_output_shown_before_each_prompt) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, script);
  Child process = Start_on_terminal(true, true);
  ASSERT_TRUE(Read_until(process, &Child::errors, "File directory: "));
  Type(process, path + "\n");
  ASSERT_TRUE(Read_until(process, &Child::errors, "Name:"));
  ASSERT_TRUE(Read_until(process, &Child::terminal, "hi\n"));
  Type(process, "Bob\n");
  ASSERT_TRUE(Read_until(process, &Child::errors, ">>>"));
  ASSERT_TRUE(Read_until(process, &Child::terminal, "Bob\n"));
  Type(process, "\n");
  Finish(process);
  EXPECT_EQ(process.terminal, "hi\nBob\nend\n");
  EXPECT_EQ(process.errors, "File directory: Name:>>>");
  EXPECT_EQ(process.status, 0);
}

}  // namespace
