// glorp at a terminal (a pseudo-terminal here): the line break at the end
// of input, and line editing when all three streams are the terminal.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"
#include "terminal.h"

namespace {

const std::string left = "\x1b[D", home = "\x1b[H", end = "\x1b[F";

// ---- the end of input at a terminal ----

// Ctrl-D at an empty line of a terminal ends the input; the prompt, on
// standard error, then gets its line break before the error line. Each
// line before it is typed once its prompt is shown.
TEST(Terminal_end_of_input, Puts_a_line_break_after_the_prompt) {
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, "_shyan_ s = a uwu s (Say:)");
  struct Case {
    std::vector<std::pair<std::string, std::string>> prompts_and_lines;  // the last line is Ctrl-D
    std::string errors;
    std::string terminal;
  };
  for (const Case& c : {Case{{{"File directory: ", "\x04"}}, "File directory: \n", "Error in file: no path given\n"},
                        Case{{{"File directory: ", path + "\n"}, {"Say:", "\x04"}}, "File directory: Say:\n",
                             "Error in uwu: no input\n"}}) {
    SCOPED_TRACE(c.terminal);
    Child process = Start_on_terminal(true, true);
    for (const auto& [prompt, line] : c.prompts_and_lines) {
      ASSERT_TRUE(Read_until(process, &Child::errors, prompt));
      Type(process, line);
    }
    Finish(process);
    EXPECT_EQ(process.errors, c.errors);
    EXPECT_EQ(process.terminal, c.terminal);
    EXPECT_EQ(process.status, 1);
  }
}

// ---- line editing ----

// All three streams on the terminal, each line typed once its prompt is
// drawn. What line editing draws is its own business; what the script
// writes after the lines tells which lines were read.
struct Edited_dialogue {
  Child process;
  // The terminal's text without carriage returns: line editing may leave
  // the terminal turning each line feed into CR LF.
  std::string Shown() const {
    std::string shown;
    for (const char c : process.terminal)
      if (c != '\r') shown.push_back(c);
    return shown;
  }
  explicit Edited_dialogue(std::vector<std::string> arguments = {})
      : process(Start_on_terminal({.errors_on_terminal = true, .arguments = std::move(arguments)})) {}
  bool Answer(const std::string& prompt, const std::string& keys) {
    if (!Read_until(process, &Child::terminal, prompt) || !Wait_for_raw_mode(process)) return false;
    Type(process, keys);
    return true;
  }
};

TEST(Line_editing, Reads_the_line_as_corrected_with_arrows_home_and_end) {
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
  Edited_dialogue dialogue;
  // "sript.glorp", then the missing "c" typed ten characters back.
  ASSERT_TRUE(dialogue.Answer("File directory: ", dir.path + "/sript.glorp"));
  for (int i = 0; i < 10; ++i) Type(dialogue.process, left);
  Type(dialogue.process, "c\r");
  ASSERT_TRUE(dialogue.Answer("Say:", "elo" + left + "l" + home + "h" + end + "!\r"));
  Finish(dialogue.process);
  const std::string shown = dialogue.Shown();
  EXPECT_NE(shown.find("got\nhello!\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Error in"), std::string::npos) << shown;
  EXPECT_EQ(dialogue.process.status, 0);
}

TEST(Line_editing, Tab_completes_file_names_at_the_path_prompt) {
  const Temp_dir dir;
  ASSERT_EQ(mkdir((dir.path + "/sub").c_str(), 0755), 0);
  Write_file(dir.path + "/sub/my script.glorp", "owo (completed)");
  Edited_dialogue dialogue;
  // The directory, then the one file in it, spaces and all.
  ASSERT_TRUE(dialogue.Answer("File directory: ", dir.path + "/s\t"));
  ASSERT_TRUE(Read_until(dialogue.process, &Child::terminal, "ub/"));
  Type(dialogue.process, "\t");
  ASSERT_TRUE(Read_until(dialogue.process, &Child::terminal, "script.glorp"));
  Type(dialogue.process, "\r");
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("completed\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// Characters beyond ASCII are read as the bytes typed: Arabic-Indic
// digits make an integer.
TEST(Line_editing, Reads_utf8_as_typed) {
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, "_yan_ n = 0 uwu n (N:) n + 1 owo (got) owo n");
  Edited_dialogue dialogue({path});
  ASSERT_TRUE(dialogue.Answer("N:", "\xd9\xa4\xd9\xa2\r"));
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\n43\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

TEST(Line_editing, End_of_input_ends_the_prompts_line) {
  Edited_dialogue dialogue;
  ASSERT_TRUE(dialogue.Answer("File directory: ", "\x04"));
  Finish(dialogue.process);
  const std::string shown = dialogue.Shown();
  const std::string error = "\nError in file: no path given\n";
  ASSERT_GE(shown.size(), error.size());
  EXPECT_EQ(shown.substr(shown.size() - error.size()), error) << shown;
  EXPECT_EQ(dialogue.process.status, 1);
}

// Without a terminal type that can be drawn on, lines are read as they
// arrive: the terminal shows exactly the prompts and the output.
TEST(Line_editing, Is_off_for_a_dumb_or_unnamed_terminal) {
  const Temp_dir dir;
  const std::string path = dir.path + "/script.glorp";
  Write_file(path, "owo (hi) _shyan_ s = x uwu s (Name:) owo s");
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    const Child run = Run_on_terminal({.errors_on_terminal = true, .term = term}, path + "\nBob\n");
    EXPECT_EQ(run.terminal, "File directory: hi\nName:Bob\n");
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
