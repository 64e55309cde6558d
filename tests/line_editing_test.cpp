// glorp at a terminal (a pseudo-terminal here): the line break at the end
// of input, and line editing when all three streams are the terminal.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdio>
#include <fstream>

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
  const std::string path = Write_script(dir, "_shyan_ s = a uwu s (Say:)");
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
  explicit Edited_dialogue(Terminal_setup setup) : process((setup.errors_on_terminal = true, Start_on_terminal(setup))) {}
  // Reads until the terminal's text without carriage returns holds text;
  // fails the test when it does not by the deadline.
  bool Read_until_shown(const std::string& text) {
    while (Shown().find(text) == std::string::npos) {
      if (!Read_some(process, 100)) {
        ADD_FAILURE() << "never shown: " << text << "\nhave: " << process.terminal;
        return false;
      }
    }
    return true;
  }
  bool Answer(const std::string& prompt, const std::string& keys) {
    if (!Read_until(process, &Child::terminal, prompt) || !Wait_for_raw_mode(process)) return false;
    Type(process, keys);
    return true;
  }
};

TEST(Line_editing, Reads_the_line_as_corrected_with_arrows_home_and_end) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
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
  const std::string path = Write_script(dir, "_yan_ n = 0 uwu n (N:) n + 1 owo (got) owo n");
  Edited_dialogue dialogue({path});
  ASSERT_TRUE(dialogue.Answer("N:", "\xd9\xa4\xd9\xa2\r"));
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\n43\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// Ctrl-D at an empty line ends the input and shows nothing itself (no
// "^D").
TEST(Line_editing, End_of_input_ends_the_prompts_line) {
  Edited_dialogue dialogue;
  ASSERT_TRUE(dialogue.Answer("File directory: ", "\x04"));
  Finish(dialogue.process);
  const std::string shown = dialogue.Shown();
  const std::string error = "\nError in file: no path given\n";
  ASSERT_GE(shown.size(), error.size());
  EXPECT_EQ(shown.substr(shown.size() - error.size()), error) << shown;
  EXPECT_EQ(shown.find("^D"), std::string::npos) << shown;
  EXPECT_EQ(dialogue.process.status, 1);
}

// Ctrl-D inside a line deletes the character under the cursor.
TEST(Line_editing, Ctrl_d_in_a_line_deletes_the_character_under_the_cursor) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
  Edited_dialogue dialogue({path});
  ASSERT_TRUE(dialogue.Answer("Say:", "abc" + left + left + "\x04\r"));
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\nac\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// Bytes typed that are not UTF-8 stay as typed: a path with a Latin-1
// byte opens that file, not the one named without it; at uwu's prompt the
// line meets the same check as a line read without editing.
TEST(Line_editing, Keeps_bytes_that_are_not_utf8) {
  const Temp_dir dir;
  Write_file(dir.path + "/caf.glorp", "owo (wrong_file)");
  Write_file(dir.path + "/caf\xe9.glorp", "owo (right_file) _shyan_ s = x uwu s (Say:) owo s");
  Edited_dialogue dialogue;
  ASSERT_TRUE(dialogue.Answer("File directory: ", dir.path + "/caf\xe9.glorp\r"));
  ASSERT_TRUE(dialogue.Answer("Say:", "a\xff\xfe" "b\r"));
  Finish(dialogue.process);
  const std::string shown = dialogue.Shown();
  EXPECT_NE(shown.find("right_file\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("wrong_file"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Error in uwu: input is not UTF-8 text\n"), std::string::npos) << shown;
  EXPECT_EQ(dialogue.process.status, 1);
}

// Tab lists names that would drive the terminal (a CSI that clears the
// screen, a C1 CSI, a right-to-left override, a byte that is no UTF-8)
// escaped, and completes such a name with its very bytes.
TEST(Line_editing, Tab_listing_shows_names_escaped_and_completes_their_bytes) {
  const Temp_dir dir;
  for (const char* name : {"a\x1b[2Jx", "a\xc2\x9by", "a\xe2\x80\xaez", "a\xffw"})
    Write_file(dir.path + "/" + name, "owo (wrong)");
  Write_file(dir.path + "/b\x1b[2J\xe9.glorp", "owo (completed)");
  Edited_dialogue dialogue;
  ASSERT_TRUE(dialogue.Answer("File directory: ", dir.path + "/a"));
  ASSERT_TRUE(Read_until(dialogue.process, &Child::terminal, dir.path + "/a"));
  Type(dialogue.process, "\t");
  // The list, then the prompt and the line drawn again under it.
  ASSERT_TRUE(dialogue.Read_until_shown("/a\na\\x1b[2Jx  a<U+009B>y  a<U+202E>z  a\\xffw\n"));
  ASSERT_TRUE(dialogue.Read_until_shown("a\\xffw\n\x1b[KFile directory: " + dir.path + "/a"));
  // The line typed so far is taken back, and the one file starting "b"
  // completed.
  Type(dialogue.process, std::string(1, '\x7f') + "b\t");
  ASSERT_TRUE(Read_until(dialogue.process, &Child::terminal, ".glorp"));
  Type(dialogue.process, "\r");
  Finish(dialogue.process);
  const std::string& terminal = dialogue.process.terminal;
  EXPECT_NE(dialogue.Shown().find("completed\n"), std::string::npos) << terminal;
  for (const std::string raw : {"\x1b[2J", "\xc2\x9b", "\xe2\x80\xae", "\xff"})
    EXPECT_EQ(terminal.find(raw), std::string::npos) << terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// Whether the process has no signal waiting to be delivered.
bool No_signal_pending(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  bool pending = false;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      pending = pending || line.find_first_not_of("0\t ", 7) != std::string::npos;
  return !pending;
}

// Glorp leads its session here, so nothing could continue it once
// stopped: Ctrl-Z (the terminal's SIGTSTP to its process group) is
// ignored and the read goes on.
TEST(Line_editing, Ignores_ctrl_z_when_leading_its_session) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
  Edited_dialogue dialogue({path});
  ASSERT_TRUE(dialogue.Answer("Say:", "ab"));
  ASSERT_TRUE(Read_until(dialogue.process, &Child::terminal, "ab"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(kill(-dialogue.process.pid, SIGTSTP), 0);
    // Once the signal is taken, the line goes on.
    while (!No_signal_pending(dialogue.process.pid)) Read_some(dialogue.process, 1);
  }
  Type(dialogue.process, "c\r");
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\nabc\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_FALSE(dialogue.process.signalled);
  EXPECT_EQ(dialogue.process.status, 0);
}

// A terminal left non-blocking: the read waits for the line all the same.
TEST(Line_editing, Waits_at_a_terminal_left_nonblocking) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
  Edited_dialogue dialogue(Terminal_setup{.arguments = {path}, .nonblocking = true});
  ASSERT_TRUE(dialogue.Answer("Say:", "late\r"));
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\nlate\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// A paste too long for the memory there is ends with the statement's line,
// not as the end of input.
TEST(Line_editing, A_paste_past_the_memory_gives_not_enough_memory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
#endif
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo (got) owo s");
  Edited_dialogue dialogue(
      Terminal_setup{.arguments = {path}, .time_limit = std::chrono::seconds(60), .address_space_kib = 24 * 1024});
  ASSERT_TRUE(dialogue.Answer("Say:", std::string(400000, 'x') + "\r"));
  Finish(dialogue.process);
  const std::string shown = dialogue.Shown();
  // (Pasted characters never read may follow the line typed: the terminal
  // echoes them once line editing gives it back.)
  EXPECT_NE(shown.find("Error in uwu: not enough memory\n"), std::string::npos) << shown.substr(shown.size() - 300);
  EXPECT_EQ(shown.find("no input"), std::string::npos);
  EXPECT_EQ(shown.find("\ngot\n"), std::string::npos);
  EXPECT_EQ(dialogue.process.status, 1);
}

// Up at uwu's prompt brings back lines typed at uwu's prompts, never the
// path typed at the path prompt.
TEST(Line_editing, Keeps_one_history_for_each_kind_of_prompt) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x _shyan_ t = x uwu s (A:) uwu t (B:) owo (got) owo s owo t");
  const std::string up = "\x1b[A";
  Edited_dialogue dialogue;
  ASSERT_TRUE(dialogue.Answer("File directory: ", path + "\r"));
  ASSERT_TRUE(dialogue.Answer("A:", up + "one\r"));
  ASSERT_TRUE(dialogue.Answer("B:", up + "\r"));
  Finish(dialogue.process);
  EXPECT_NE(dialogue.Shown().find("got\none\none\n"), std::string::npos) << dialogue.process.terminal;
  EXPECT_EQ(dialogue.process.status, 0);
}

// The pid of the one child of parent.
pid_t Child_of(pid_t parent) {
  DIR* proc = opendir("/proc");
  pid_t found = -1;
  while (const dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold spaces and ')'.
    const size_t close = line.rfind(')');
    int ppid = 0;
    char state = 0;
    if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent)
      found = static_cast<pid_t>(std::atoi(entry->d_name));
  }
  if (proc) closedir(proc);
  return found;
}

// A SIGTERM sent to glorp while it reads a line ends glorp alone, not the
// shell that runs it in the same process group, and leaves the terminal
// as it was.
TEST(Line_editing, A_sigterm_ends_glorp_alone_and_gives_the_terminal_back) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (Say:) owo s");
  Edited_dialogue dialogue(Terminal_setup{.shell_command = "\"$GLORP\" " + path + "; echo after $?"});
  ASSERT_TRUE(dialogue.Answer("Say:", "half"));
  const pid_t glorp = Child_of(dialogue.process.pid);
  ASSERT_GT(glorp, 0);
  ASSERT_EQ(kill(glorp, SIGTERM), 0);
  ASSERT_TRUE(dialogue.Read_until_shown("after 143\n"));
  termios modes;
  ASSERT_EQ(tcgetattr(dialogue.process.master, &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  Finish(dialogue.process);
  EXPECT_EQ(dialogue.process.status, 0);
}

// Without a terminal type that can be drawn on, lines are read as they
// arrive: the terminal shows exactly the prompts and the output.
TEST(Line_editing, Is_off_for_a_dumb_or_unnamed_terminal) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "owo (hi) _shyan_ s = x uwu s (Name:) owo s");
  for (const char* term : {"dumb", ""}) {
    SCOPED_TRACE(term);
    const Child run = Run_on_terminal({.errors_on_terminal = true, .term = term}, path + "\nBob\n");
    EXPECT_EQ(run.terminal, "File directory: hi\nName:Bob\n");
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
