// Faults where something could be lost or shown wrongly without a word:
// a report or a trace that cannot be written whole (closed, full, a
// reader that leaves, a size limit, a descriptor that does not block, a
// signal), a path or a prompt with controls on its way to a terminal, and
// -e given to the check. Each case gives the exact standard output,
// standard error (or terminal) and exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "run_glorp.h"
#include "terminal.h"

namespace {

// A report of 25,000 findings, about 2.5 MB: far more than a pipe holds,
// so that a writer that does not wait, or a reader that leaves, loses
// most of it.
const std::string many_findings = Repeat("_Glorp_ ", 25'000);

// The trace of n unclosed "_Glorp_" on one line: one short line each,
// whatever the depth.
std::string Unclosed_trace(size_t n) {
  std::string trace;
  for (size_t i = 0; i < n; ++i)
    trace += "1:" + std::to_string(1 + 8 * i) + "\t_Glorp_\topened; loops " + std::to_string(i + 1) + " ignors 0\n";
  return trace;
}

// A shell command run with $GLORP the glorp under test and $DIR a fresh
// directory holding $DIR/big.glorp (many_findings) and $DIR/deep.glorp
// (4,000 unclosed "_Glorp_"). In the expected texts, {dir} stands for the
// directory and {report} for the report of --check on big.glorp.
struct Fault_case {
  std::string name;
  std::string command;
  std::string output;
  std::string errors;
  int status;
};
void PrintTo(const Fault_case& c, std::ostream* os) { *os << c.name; }

const std::string lost = "glorp: cannot write standard output\n";

class Fault : public testing::TestWithParam<Fault_case> {};

TEST_P(Fault, Is_said_and_never_a_success) {
  const Fault_case& c = GetParam();
  const Temp_dir dir;
  Write_file(dir.path + "/big.glorp", many_findings);
  Write_file(dir.path + "/deep.glorp", Repeat("_Glorp_ ", 4'000));
  const Glorp_run report = Spawn_glorp({.arguments = {"--check", dir.path + "/big.glorp"}});
  ASSERT_EQ(report.status, 1);
  ASSERT_GT(report.output.size(), 1'000'000u);
  const auto Expected = [&](std::string text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{report}", report.output}, {"{dir}", dir.path}})
      for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
  };
  const Glorp_run run = Spawn_glorp({.arguments = {"-c", c.command},
                                     .program = "/bin/sh",
                                     .environment = {"GLORP=" + std::string(GLORP_BINARY), "DIR=" + dir.path,
                                                     "PATH=/usr/bin:/bin"}});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.output, Expected(c.output));
  EXPECT_EQ(run.errors, Expected(c.errors));
  EXPECT_EQ(run.status, c.status);
}

// Where the shell reports glorp's status itself, glorp's own is printed
// as "status N".
INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    testing::Values(
        // The check's report: whole, or status 2 and the line that says so.
        Fault_case{"check_into_a_closed_output", R"sh("$GLORP" --check "$DIR/big.glorp" >&-)sh", "", lost, 2},
        Fault_case{"check_into_a_full_device", R"sh("$GLORP" --check "$DIR/big.glorp" >/dev/full)sh", "", lost, 2},
        Fault_case{"check_to_a_reader_that_leaves",
                   R"sh(exec 3>&1; { "$GLORP" --check "$DIR/big.glorp"; echo "status $?" >&3; } | head -c 100 >/dev/null)sh",
                   "status 2\n", lost, 0},
        Fault_case{"check_past_the_file_size_limit",
                   R"sh(trap '' XFSZ; ulimit -f 64; "$GLORP" --check "$DIR/big.glorp" >"$DIR/report"; echo "status $?")sh",
                   "status 2\n", lost, 0},
        Fault_case{"check_whole", R"sh("$GLORP" --check "$DIR/big.glorp")sh", "{report}", "", 1},
        // The trace: a run whose trace is lost is no success.
        Fault_case{"trace_into_a_closed_error_output", R"sh("$GLORP" --trace -e 'owo (hi)' 2>&-)sh", "hi\n", "", 1},
        Fault_case{"trace_into_a_full_device", R"sh("$GLORP" --trace -e 'owo (hi)' 2>/dev/full)sh", "hi\n", "", 1},
        Fault_case{"trace_whole_output_lost", R"sh("$GLORP" --trace -e 'owo (hi)' >&-)sh", "",
                   "1:1\towo (hi)\tprinted\n" + lost, 1},
        // One short line a statement, however deep the blocks.
        Fault_case{"trace_of_unclosed_blocks", R"sh("$GLORP" --trace "$DIR/deep.glorp")sh", "", Unclosed_trace(4'000), 0},
        // A long text is shown by its first 64 characters and its length.
        Fault_case{"trace_of_a_long_text", R"sh("$GLORP" --trace -e '_shyan_ s = ab s * 40')sh", "",
                   "1:1\t_shyan_ s = ab\ts = \"ab\" (str)\n1:16\ts\tpassed over\n1:16\ts * 40\ts = \"" +
                       Repeat("ab", 32) + "\"... (80 characters) (str)\n",
                   0},
        // Words passed over before a failing statement, listed once.
        Fault_case{"trace_passes_over_once", R"sh("$GLORP" --trace -e 'a b owo zz')sh", "Error in owo\n",
                   "1:1\ta\tpassed over\n1:3\tb\tpassed over\n1:5\towo zz\terror: Error in owo\n", 1},
        // A path's controls are shown, never sent, in every error line.
        Fault_case{"run_path_with_controls", R"sh("$GLORP" "$(printf 'evil\033]0;PWNED\007.glorp')")sh",
                   "Error in file: cannot read evil\\x1b]0;PWNED\\x07.glorp: No such file or directory\n", "", 1},
        Fault_case{"check_path_with_controls", R"sh("$GLORP" --check "$(printf 'evil\033]0;PWNED\007.glorp')")sh", "",
                   "Error in file: cannot read evil\\x1b]0;PWNED\\x07.glorp: No such file or directory\n", 2},
        Fault_case{"typed_path_with_controls", R"sh(printf 'evil\342\200\256.glorp\n' | "$GLORP")sh",
                   "File directory: Error in file: cannot read evil<U+202E>.glorp: No such file or directory\n", "", 1},
        // --check -e checks the words given: the same findings as for a
        // file that holds them, named -e.
        Fault_case{"check_words_given", R"sh(printf 'owo (a)\n_Glorp_ _yan_ x = 1 x / 0' >"$DIR/s.glorp"
                   "$GLORP" --check "$DIR/s.glorp" | sed "s|^$DIR/s.glorp:|-e:|" >"$DIR/expected"
                   "$GLORP" --check -e 'owo (a)
_Glorp_ _yan_ x = 1 x / 0' >"$DIR/got"; echo "status $?"
                   cmp "$DIR/got" "$DIR/expected" && grep -c '^-e:2:' "$DIR/got")sh",
                   "status 1\n1\n", "", 0},
        Fault_case{"check_words_clean", R"sh("$GLORP" --check -e 'owo (fine)')sh", "", "", 0}),
    Name_of());

// A text grown by a character a statement: each line stays short, so the
// trace grows with the statements run, not with their square (shown
// whole, 50,000 growing values would take 1.25 GB).
TEST(Trace_size, Of_a_growing_text_is_linear_in_the_run) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = a " + Repeat("s + a ", 50'000));
  const Glorp_run run = Spawn_glorp({.arguments = {"--trace", path}});
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(run.errors.size(), 50'000u * 140);
  EXPECT_TRUE(run.errors.ends_with("\ts + a\ts = \"" + Repeat("a", 64) + "\"... (50001 characters) (str)\n"));
}

// ---- Descriptors that do not block, and a signal ----

// Reads everything the child writes, slowly: the pipe is full most of the
// time, and a writer that does not wait for room loses bytes.
void Read_slowly(Child& child) {
  while (Read_some(child, 100, 4096)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  Finish(child);
}

TEST(Nonblocking_report, Slow_reader_gets_the_whole_report) {
  const Temp_dir dir;
  const std::string path = dir.path + "/big.glorp";
  Write_file(path, many_findings);
  const Glorp_run whole = Spawn_glorp({.arguments = {"--check", path}});
  Child child = Start_child({.argv = {GLORP_BINARY, "--check", path}, .output = Stream_pipe(true)});
  Read_slowly(child);
  EXPECT_EQ(child.output.size(), whole.output.size());
  EXPECT_TRUE(child.output == whole.output);
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 1);
}

TEST(Nonblocking_trace, Slow_reader_gets_the_whole_trace) {
  const Temp_dir dir;
  const std::string path = dir.path + "/deep.glorp";
  Write_file(path, Repeat("_Glorp_ ", 4'000));
  Child child = Start_child({.argv = {GLORP_BINARY, "--trace", path}, .errors = Stream_pipe(true)});
  Read_slowly(child);
  EXPECT_EQ(child.output, "");
  EXPECT_TRUE(child.errors == Unclosed_trace(4'000)) << child.errors.size() << " bytes";
  EXPECT_EQ(child.status, 0);
}

// SIGINT in the middle of a traced run that never ends by itself: every
// trace line finished before it is written, up to the store of the last
// number shown on the terminal, and the run ends by the signal.
TEST(Signal_during_trace, Every_finished_line_is_written) {
  const std::string script = "_yan_ n = 0 " + Repeat("_Glorp_ ", 40) + "n + 1 owo n " + Repeat("_Qo_ ", 40);
  const Temp_dir dir;
  const std::string path = Write_script(dir, script);
  Child child = Start_child({.argv = {GLORP_BINARY, "--trace", path}, .output = Stream_terminal()});
  while (child.terminal.size() < 4'000 && Read_some(child, 100)) {
  }
  ASSERT_TRUE(Send_signal(child, SIGINT));
  Finish(child);
  EXPECT_TRUE(child.signalled);
  EXPECT_EQ(child.status, 128 + SIGINT);
  // The last number line on the terminal: its store was traced before it
  // was printed.
  const std::vector<std::string> lines = Lines_of(child.terminal);
  std::string last;
  for (const std::string& line : lines)
    if (!line.empty() && line != "33333333333333" && line.find_first_not_of("0123456789") == std::string::npos)
      last = line;
  ASSERT_NE(last, "");
  EXPECT_NE(child.errors.find("\tn + 1\tn = " + last + " (int)\n"), std::string::npos)
      << "no store of " << last << " in " << child.errors.size() << " bytes of trace";
  EXPECT_TRUE(child.errors.ends_with("\n"));
}

// ---- On a terminal ----

// With TERM=dumb there is no line editing: the prompt, a word of the
// script, is written by glorp itself, its controls shown.
TEST(Prompt_on_a_dumb_terminal, Shows_its_controls) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (\x1b]0;PWNED\x07\xe2\x80\xaeName:) owo s");
  const Child run = Run_on_terminal(
      {.errors_on_terminal = true, .arguments = {path}, .term = "dumb"}, "Ada\n");
  EXPECT_EQ(run.terminal, "\\x1b]0;PWNED\\x07<U+202E>Name:Ada\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

// A prompt that goes into the output: as it is into a pipe, shown on a
// terminal.
TEST(Prompt_into_the_output, Is_shown_on_a_terminal_and_kept_in_a_pipe) {
  const Temp_dir dir;
  const std::string path = Write_script(dir, "_shyan_ s = x uwu s (\x1b[2J:) owo s");
  const Child shown = Run_on_terminal({.input_on_terminal = false, .arguments = {path}, .term = "dumb"}, "Ada\n");
  EXPECT_EQ(shown.terminal, "\\x1b[2J:Ada\n");
  EXPECT_EQ(shown.status, 0);
  const Glorp_run kept = Spawn_glorp({.input = "Ada\n", .arguments = {path}});
  EXPECT_EQ(kept.output, "\x1b[2J:Ada\n");
  EXPECT_EQ(kept.status, 0);
}

// The note under an error in words given with -e names the -e that
// checks them.
TEST(Note_under_words, Names_the_check_of_the_same_words) {
  const Child run = Run_on_terminal({.input_on_terminal = false,
                                     .output_on_terminal = false,
                                     .errors_on_terminal = true,
                                     .arguments = {"-e", "_yan_ x = 1 x / 0"}},
                                    "");
  EXPECT_EQ(run.output, "Error in /: division by zero\n");
  EXPECT_EQ(run.terminal,
            "-e:1:17: in `x / 0`: `0` counts as 0\n_yan_ x = 1 x / 0\n                ^\n"
            "(glorp --check -e with the same words finds this error before a run)\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
