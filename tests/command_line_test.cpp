// The command line: a script given as an argument (also through "#!"),
// --help, --version, usage errors, and --check's findings.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"
#include "startup/options.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Copies the program's own usage line into a string, so that it can be joined with + and searched
// for. The expected text thus follows startup/options.h: the tests check where the line appears,
// not its wording. The usage error test compares the whole of standard error, so the newline at
// the end of the line has to be part of this text.
std::string Usage() { return std::string(Usage_line()); }

// Runs glorp with the given argument words, under a limit of 10 seconds that the test of many
// findings also relies on. The input is only a view: the text behind it has to live until the call
// returns, as a literal or a temporary in the same expression does.
Glorp_run Run_with(std::vector<std::string> arguments, std::string_view input = {}) {
  return Spawn_glorp({.input = input, .time_limit = 10s, .arguments = std::move(arguments)});
}

// The version that CMakeLists.txt gives the project.
std::string Project_version() {
  // Kept in a named variable because the match below holds iterators into this string, not copies
  // of its characters.
  const std::string cmake = Read_file(fs::path(GLORP_SOURCE_DIR) / "CMakeLists.txt");
  std::smatch match;
  // EXPECT, not ASSERT, as gtest's ASSERT macros work only in functions that return void. When
  // nothing matches, the test is marked failed and match[1] converts to an empty string. The group
  // takes digits and dots up to the first other character: `project(glorp VERSION 1.2.3 ...` gives
  // "1.2.3". The pattern wants exactly one space on each side of VERSION.
  EXPECT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(glorp VERSION ([0-9.]+))")));
  return match[1];
}

// The output shows both halves of the name: no "File directory: " precedes it, and "Ada" reaches
// the first `uwu` instead of being taken for a path.
TEST(Script_argument, Runs_without_the_prompt_and_every_input_line_is_the_scripts) {
  const Temp_dir dir;
  // The blank in the name makes sure that the path is used whole, as one argument.
  const std::string path = dir.path + "/my script.glorp";
  Write_file(path, "_shyan_ s = x uwu s (First:) owo s uwu s (Second:) owo s");
  const Glorp_run run = Run_with({path}, "Ada\nGrace\n");
  // A prompt ends without a newline and `owo` adds one after the value, while the typed line
  // itself is not echoed: "First:" and then "Ada\n" make the first line.
  EXPECT_EQ(run.output, "First:Ada\nSecond:Grace\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

// What the arguments ask for, where a dash is a path and where an option.
TEST(Parse_command_line, Options_end_at_a_double_dash_or_the_first_path) {
  // One command line without the program's name, and what the parser must make of it. An empty
  // path is expected where the command has none: the dialogue, the help and the words of -e.
  struct Case {
    std::vector<const char*> arguments;
    Command command;
    std::string path;
  };
  // A lone dash is a path, and of two double dashes the first ends the options while the second is
  // the path. --help wins over a --check before it. With `--check a b` the path is the first of
  // the two, and a double dash with nothing after it still leaves the dialogue.
  for (const Case& c : std::vector<Case>{{{}, Command::dialogue, ""},
                                         {{"a.glorp"}, Command::run_script, "a.glorp"},
                                         {{"--", "-x.glorp"}, Command::run_script, "-x.glorp"},
                                         {{"--", "--"}, Command::run_script, "--"},
                                         {{"-"}, Command::run_script, "-"},
                                         {{"--check", "--", "-x"}, Command::check, "-x"},
                                         {{"--check", "--help"}, Command::help, ""},
                                         {{"--check", "a", "b"}, Command::check, "a"},
                                         {{"--trace", "a"}, Command::run_script, "a"},
                                         {{"-e", "owo (x)"}, Command::run_words, ""},
                                         {{"--"}, Command::dialogue, ""}}) {
    // The parser gets the program's name first, as main does. Unlike main's argv, this array has
    // no null pointer after its last element, so the parser must go by the count alone.
    std::vector<const char*> argv = {"glorp"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Command_line line = Parse_command_line(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // The parser's problem text goes with a mismatch, since a command line refused by mistake is
    // explained best by the parser's own reason.
    EXPECT_EQ(line.command, c.command) << line.problem;
    EXPECT_EQ(line.path, c.path);
  }
}

// A path that cannot be run gives the same line as at the path prompt.
TEST(Script_argument, Path_errors_are_the_lines_of_the_path_prompt) {
  // The four paths fail in different ways: no such file, a directory, a file that is not UTF-8,
  // and a name of 70,000 characters, far beyond the 4,096 that Linux takes for a path. The last
  // still fits in one argument, which Linux limits to 128 KiB.
  const Temp_dir dir;
  Write_file(dir.path + "/latin1.glorp", "owo (caf\xe9)");
  for (const std::string& path : {dir.path + "/none.glorp", dir.path, dir.path + "/latin1.glorp",
                                  std::string(70000, 'x')}) {
    // Cut to 80 characters so that the path of 70,000 does not swamp a failure message.
    SCOPED_TRACE(path.substr(0, 80));
    // The expected line is taken from a run that gets the path at the prompt, so this test need
    // not repeat the wording for each kind of failure.
    const Glorp_run prompted = Spawn_glorp({.input = path + "\n", .time_limit = 10s});
    const Glorp_run given = Run_with({path});
    // rfind from position 0 can match only at the start, so this asks for a prefix. It has to be
    // an ASSERT: it guarantees the 16 characters of the prompt that the substr below skips, and
    // substr throws when its start lies past the end.
    ASSERT_EQ(prompted.output.rfind("File directory: Error in file: ", 0), 0u) << prompted.output;
    EXPECT_EQ(given.output, prompted.output.substr(std::string("File directory: ").size()));
    EXPECT_EQ(given.status, 1);
    EXPECT_EQ(given.errors, "");
  }
}

// The system runs a "#!/usr/bin/env glorp" script with glorp found on
// PATH; the words of that line start no statement. The script reads its
// input as usual.
TEST(Script_argument, A_script_with_a_shebang_line_runs_as_a_command) {
  // For such a file the system starts /usr/bin/env with the words `glorp` and the script's path,
  // so glorp receives the path as an ordinary argument.
  const Temp_dir dir;
  const std::string path = dir.path + "/hello";
  Write_file(path, "#!/usr/bin/env glorp\n_shyan_ s = x uwu s (Name:) owo (Hello) owo s\n");
  // Without an execute bit the system refuses to start the file, and the interpreter line is not
  // even looked at.
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  // Put first on PATH, so that env finds the binary under test before an installed glorp. For that
  // the binary's file name has to be `glorp`.
  const std::string bin_dir = fs::path(GLORP_BINARY).parent_path().string();
  const Glorp_run run = Spawn_glorp({.input = "Ada\n",
                                     .time_limit = 10s,
                                     .program = path,
                                     .environment = {"PATH=" + bin_dir + ":/usr/bin:/bin"}});
  EXPECT_EQ(run.output, "Name:Hello\nAda\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");

  // The same file through the path prompt: the first input line is now the path and the second is
  // the script's. Only the prompt in front may differ, so the words of the "#!" line are passed
  // over here too.
  const Glorp_run prompted = Spawn_glorp({.input = path + "\nAda\n", .time_limit = 10s});
  EXPECT_EQ(prompted.output, "File directory: Name:Hello\nAda\n");
}

// Both spellings must give the same page: the usage line first, then each listed text anywhere
// after or in it, so the layout of the page may change freely.
TEST(Options, Help_shows_the_usage_and_every_option) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Glorp_run run = Run_with({option});
    EXPECT_EQ(run.output.rfind(Usage(), 0), 0u) << run.output;
    for (const char* shown : {"--check PATH", "--trace", "-e WORDS", "--help", "--version", "File directory: ",
                              "#!/usr/bin/env glorp"})
      EXPECT_NE(run.output.find(shown), std::string::npos) << shown;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
}

// Three places have to agree on the version: the project line in CMakeLists.txt, what the binary
// prints, and the manual page. Raising it in one place only fails here.
TEST(Options, Version_is_the_projects_and_the_manual_pages) {
  const std::string version = Project_version();
  const Glorp_run run = Run_with({"--version"});
  EXPECT_EQ(run.output, "glorp " + version + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string page = Read_file(fs::path(GLORP_SOURCE_DIR) / "glorp.1");
  // The newline in the search text makes sure that .TH starts a line, as a roff request must; it
  // also means that the page cannot begin with it.
  EXPECT_NE(page.find("\n.TH GLORP 1 "), std::string::npos);
  // Both quotes are part of the search, so a version 1.2 is not found within "glorp 1.2.3".
  EXPECT_NE(page.find("\"glorp " + version + "\""), std::string::npos) << "glorp.1's .TH names another version";
}

// One command line that glorp must refuse. The problem is written without the leading "glorp: "
// and without its newline, which the test adds.
struct Usage_case {
  const char* name;
  std::vector<std::string> arguments;
  std::string problem;  // the first line on standard error
};

// gtest finds this by the argument's type, so it has to stay in the namespace of Usage_case.
// Without it a failure would show the struct as raw bytes instead of the case's name.
void PrintTo(const Usage_case& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the gtest base but the parameter type; TEST_P and the instantiation below are
// tied together by this class name.
class Usage_error : public testing::TestWithParam<Usage_case> {};

// As GNU tools do: a line on what is wrong, the usage line, status 2, and
// nothing on standard output; the input is not read.
TEST_P(Usage_error, Says_what_is_wrong_and_exits_2) {
  const Usage_case& c = GetParam();
  // The input is a path that the prompt would accept. Had glorp fallen back to the dialogue, the
  // prompt and the script's output would show up in the output, which is expected to be empty.
  const Glorp_run run = Run_with(c.arguments, "examples/hello.glorp\n");
  EXPECT_EQ(run.errors, "glorp: " + c.problem + "\n" + Usage());
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 2);
}

// Some cases fix an order of rules. What follows the first path is a path too, so `a.glorp --help`
// is refused for two paths and shows no help. The -e problems read the same with and without
// --check. Control characters in an unknown option come back as visible escapes, a backslash with
// x1b for the escape character, so the message cannot drive the terminal it is shown on.
INSTANTIATE_TEST_SUITE_P(
    Cases, Usage_error,
    testing::Values(Usage_case{"long_option", {"--bogus"}, "unknown option '--bogus'"},
                    Usage_case{"short_option", {"-x", "a.glorp"}, "unknown option '-x'"},
                    Usage_case{"option_with_controls", {"--\x1b]0;PWNED\x07"}, "unknown option '--\\x1b]0;PWNED\\x07'"},
                    Usage_case{"two_paths", {"a.glorp", "b.glorp"}, "one script path at most: a script reads no arguments"},
                    Usage_case{"check_without_path", {"--check"}, "--check needs the path of a script"},
                    Usage_case{"words_and_path", {"-e", "owo (x)", "a.glorp"},
                               "-e and a path together: the words given are the script"},
                    Usage_case{"words_missing", {"-e"}, "-e needs the words to run"},
                    Usage_case{"check_words_and_a_path", {"--check", "-e", "owo (x)", "a.glorp"},
                               "-e and a path together: the words given are the script"},
                    Usage_case{"words_twice", {"-e", "owo (first)", "-e", "owo (second)"},
                               "-e given twice: the words of one -e are the script"},
                    Usage_case{"check_words_twice", {"--check", "-e", "owo (first)", "-e", "owo (second)"},
                               "-e given twice: the words of one -e are the script"},
                    Usage_case{"option_after_path", {"a.glorp", "--help"},
                               "one script path at most: a script reads no arguments"}),
    Name_of());

// ---- --check ----

struct Check_case {
  const char* name;
  std::string script;
  // Lines and columns count from 1. A column is found by adding up what stands before it: in
  // doubled_in_forty_stretches the declaration takes 15 characters and forty `_Glorp_ ` take 320,
  // so `s` is at 336 and `*` at 338. The forty `_Qo_ ` start at 342, five characters each, so the
  // sixth is at 367 and 35 words remain from there.
  std::string report;  // "{path}" stands for the script's path
  // 0 with an empty report, 1 as soon as there is a finding, even if it is only a warning.
  int status;
};

void PrintTo(const Check_case& c, std::ostream* os) { *os << c.name; }

class Check : public testing::TestWithParam<Check_case> {};

// The report goes to standard output; the script is not run, so neither
// its output nor its reads happen.
TEST_P(Check, Reports_the_finding) {
  // The whole report is compared, so an extra finding, a missing one or another order fails the
  // case.
  const Check_case& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  // The typed line is there for a script that would read: if the script ran, its prompts and
  // output would join the report.
  const Glorp_run run = Run_with({"--check", path}, "typed\n");
  // The expected report can be completed only now, since the directory's name is not known when
  // the cases are written.
  const std::string report = Substituted(c.report, dir.path);
  EXPECT_EQ(run.output, report);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, "");
}

// Without a terminal on standard output, one line a finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        Check_case{"clean",
                   "#!/usr/bin/env glorp\n_yan_ n = 0 _shyan_ s = a=b uwu n (N:)\n"
                   "_Glorp_ n + -1 owo n owo (done) _Qo_ _shyan_ q = _Qo_ s - 1\n",
                   "", 0},
        // Errors that the walk proves, each quoting the run's line.
        Check_case{"note_with_an_operator", "_yan_ name = 1\nowo name\n# add 1 - then print\n",
                   "{path}:3:9: error: the run ends here with \"Error in -: 1 is not a variable\": `1` is not a "
                   "variable, so `-` has nowhere to store its result\n"
                   "{path}:3:16: warning: this word never runs, as the run ends before; intended if it is only a note\n",
                   1},
        Check_case{"declared_value_then_operator", "_yan_ y = 1 + 2\n",
                   "{path}:1:13: error: the run ends here with \"Error in +: 1 is not a variable\": `1` is not a "
                   "variable, so `+` has nowhere to store its result\n",
                   1},
        Check_case{"operator_last", "_yan_ x = 1 x +",
                   "{path}:1:15: error: the run ends here with \"Error in +: missing right operand\": `+` is the last "
                   "word: it needs a word on its right\n",
                   1},
        Check_case{"print_before_declaration", "owo x\n_yan_ x = 1\n",
                   "{path}:1:1: error: the run ends here with \"Error in owo\": `x` is neither a variable (it is "
                   "declared only later) nor a parenthesised word\n"
                   "{path}:2:1: warning: the 4 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   1},
        Check_case{"text_minus_text", "_shyan_ s = ab _shyan_ t = cd s - t\n",
                   "{path}:1:33: error: the run ends here with \"Error in -\": `-` takes no text on the right of a "
                   "text\n",
                   1},
        Check_case{"text_too_short", "_shyan_ s = abc s / 3\n",
                   "{path}:1:19: error: the run ends here with \"Error in /: _shyan_ variable is too short\": the "
                   "text holds 3 characters; / 3 needs at least 4\n",
                   1},
        Check_case{"division_by_zero", "_yan_ x = 4 x / 0",
                   "{path}:1:15: error: the run ends here with \"Error in /: division by zero\": the right operand "
                   "counts as 0\n",
                   1},
        Check_case{"conversion", "_yan_ x = abc x + 1",
                   "{path}:1:17: error: the run ends here with \"Error in +: abc is not an integer\"\n", 1},
        Check_case{"words_after_wow", "owo (a) _wow_\nowo (b)\n",
                   "{path}:1:9: error: the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` "
                   "always ends the run\n"
                   "{path}:2:1: warning: the 2 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   1},
        Check_case{"qo_unmatched", "_Glorp_ owo (a) _Qo_ _Qo_",
                   "{path}:1:22: error: the run ends here with \"Error in _Qo_: no _Glorp_ is open\": no `_Glorp_` is "
                   "open: each one before is closed\n",
                   1},
        // 2^40 passes: the text passes the limit on the 30th, when five
        // "_Qo_" have run; past a MiB it is followed by its length.
        Check_case{"doubled_in_forty_stretches", "_shyan_ s = ab " + Repeat("_Glorp_ ", 40) + "s * 2 " + Repeat("_Qo_ ", 40),
                   "{path}:1:338: note: the check follows values of up to 1048576 bytes exactly; from here on it "
                   "knows this result no more\n"
                   "{path}:1:338: error: the run ends here with \"Error in *: result is too large\"\n"
                   "{path}:1:367: warning: the 35 words from here on never run, as the run ends before; intended if "
                   "they are only notes\n",
                   1},
        Check_case{"error_after_forty_stretches", Repeat("_Glorp_ ", 40) + "owo (x) " + Repeat("_Qo_ ", 40) + "owo nme",
                   "{path}:1:529: error: the run ends here with \"Error in owo\": `nme` is neither a variable nor a "
                   "parenthesised word\n",
                   1},
        // Warnings.
        Check_case{"misspelt_keywords", "_shyan_ s = x uwo s (Name:)\n_shyna_ t = yo\nwoo s\n_Glrop_ owo s _Qo_\n",
                   "{path}:1:15: warning: `uwo` starts no statement, so it is passed over; did you mean `uwu`?\n"
                   "{path}:2:1: warning: `_shyna_` starts no statement, so it is passed over; did you mean `_shyan_`?\n"
                   "{path}:3:1: warning: `woo` starts no statement, so it is passed over; did you mean `owo`?\n"
                   "{path}:4:1: warning: `_Glrop_` starts no statement, so it is passed over; did you mean `_Glorp_`?\n"
                   "{path}:4:15: error: the run ends here with \"Error in _Qo_: no _Glorp_ is open\": no `_Glorp_` is "
                   "open: each one before is closed\n",
                   1},
        Check_case{"keyword_in_other_case", "owo (a)\n  OWO (b)\n",
                   "{path}:2:3: warning: `OWO` is not the keyword `owo` (case counts), so it is passed over; did you "
                   "mean `owo`?\n",
                   1},
        Check_case{"operator_glued", "_yan_ x = 1\nx+1 owo x\n",
                   "{path}:2:1: warning: `x+1` is one word, so no operator in it runs (`x + 1` would be separate "
                   "words); intended if it is a name or a text\n",
                   1},
        Check_case{"declaration_without_equals", "_yan_ x 5\n",
                   "{path}:1:1: warning: `_yan_` declares nothing: the word two places on is `5`, not `=`, so its "
                   "words are passed over\n",
                   1},
        Check_case{"byte_order_mark", "\xef\xbb\xbf_yan_ x = 1\nowo x\n",
                   "{path}:1:1: warning: a byte-order mark (U+FEFF) starts the first word, so `_yan_` is passed over; "
                   "save the file without it\n"
                   "{path}:2:1: error: the run ends here with \"Error in owo\": `x` is neither a variable nor a "
                   "parenthesised word\n",
                   1},
        Check_case{"decimal_as_a_count", "_yan_ x = 1\nx + 1.5\nowo x\n",
                   "{path}:2:5: warning: `1.5` is no integer: it counts as a text of 3 characters\n", 1},
        Check_case{"used_before_declared", "_yan_ x = 1 x + y _shyan_ y = ab owo x",
                   "{path}:1:17: warning: `y` is not a variable yet (it is declared only later), so it counts as the "
                   "text `y`\n",
                   1},
        Check_case{"glorp_unmatched", "_Glorp_ _shyan_ s = _Qo_",
                   "{path}:1:1: warning: this `_Glorp_` is closed by no `_Qo_`, so it has no effect\n", 1},
        Check_case{"read_changes_on_second_pass", "_Glorp_ uwu x _shyan_ x = a _Qo_ owo x",
                   "{path}:1:9: warning: this `uwu` takes other words on a later pass, as `x` became a variable in "
                   "between\n"
                   "{path}:1:13: warning: `x` is not a variable yet (it is declared only later): this `uwu` reads a "
                   "line and drops it\n",
                   1},
        // A word that would drive a terminal is shown escaped, in the
        // finding and in the line under it.
        Check_case{"controls_in_a_word", "owo \x1b]0;t\x07\xc2\x9b\xe2\x80\xae\n",
                   "{path}:1:1: error: the run ends here with \"Error in owo\": `\\x1b]0;t\\x07<U+009B><U+202E>` is "
                   "neither a variable nor a parenthesised word\n",
                   1},
        Check_case{"error_from_input", "_yan_ n = 0 uwu n n + 1 owo n",
                   "{path}:1:21: warning: if the line read is not an integer (nor a variable's name), the run ends "
                   "here with \"Error in +: LINE is not an integer\"\n",
                   1}),
    Name_of());

// The scripts that the guide shows run clean.
TEST(Check_command, Finds_nothing_in_the_examples) {
  // Looks at the directory itself and not below it. The order of the entries is unspecified, so
  // the trace names the script that a failure belongs to. Warnings count as well: a new example
  // has to be free of both kinds of finding.
  for (const auto& entry : fs::directory_iterator(fs::path(GLORP_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".glorp") continue;
    SCOPED_TRACE(entry.path().string());
    const Glorp_run run = Run_with({"--check", entry.path().string()});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
  }
}

// Each path in turn; one that cannot be read has the run's line on
// standard error and makes the status 2.
TEST(Check_command, Checks_several_paths_in_turn) {
  const Temp_dir dir;
  // One script with an error, one with nothing to report and one with only a warning. The error in
  // the first must not keep the third from being checked.
  Write_file(dir.path + "/a.glorp", "owo nme");
  Write_file(dir.path + "/b.glorp", "owo (fine)");
  Write_file(dir.path + "/c.glorp", "OWO (x)");
  const Glorp_run run = Run_with({"--check", dir.path + "/a.glorp", dir.path + "/b.glorp", dir.path + "/c.glorp"});
  // The findings come in the order of the arguments, each line starting with its own path; b.glorp
  // leaves no trace.
  EXPECT_EQ(run.output, dir.path + "/a.glorp:1:1: error: the run ends here with \"Error in owo\": `nme` is neither a "
                                   "variable nor a parenthesised word\n" +
                            dir.path + "/c.glorp:1:1: warning: `OWO` is not the keyword `owo` (case counts), so it is "
                                       "passed over; did you mean `owo`?\n");
  EXPECT_EQ(run.status, 1);
  const Glorp_run missing = Run_with({"--check", dir.path + "/b.glorp", dir.path + "/none.glorp"});
  // Empty because b.glorp has no findings and the line about the unreadable path goes to standard
  // error.
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, "Error in file: cannot read " + dir.path + "/none.glorp: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
}

// 80,000 findings on one line take time in proportion to the line.
TEST(Check_command, Many_findings_on_one_line) {
  // The words make one line of 80,000 × 8 = 640,000 characters. Counting each column afresh from
  // the start of the line would step over about 80,000 × 320,000, some 25 billion characters,
  // which the 10 seconds of Run_with are there to catch.
  const Temp_dir dir;
  Write_file(dir.path + "/s.glorp", Repeat("_Glorp_ ", 80'000));
  const Glorp_run run = Run_with({"--check", dir.path + "/s.glorp"});
  EXPECT_TRUE(run.ended);
  // One newline a finding also shows that the long line is not quoted under each of them.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 80'000);
  // The last word starts after 79,999 × 8 = 639,992 characters, hence column 639,993.
  EXPECT_NE(run.output.find(dir.path + "/s.glorp:1:639993: warning: this `_Glorp_` is closed by no `_Qo_`"),
            std::string::npos);
  EXPECT_EQ(run.status, 1);
}

// A plain run tells of an unreadable path on standard output and ends with 1. Under --check
// standard output is for findings and 1 means that there are some, so the line moves to standard
// error and the status is 2.
TEST(Check_command, A_missing_script_is_status_2_with_the_runs_error_line) {
  const Temp_dir dir;
  const Glorp_run run = Run_with({"--check", dir.path + "/none.glorp"});
  EXPECT_EQ(run.errors, "Error in file: cannot read " + dir.path + "/none.glorp: No such file or directory\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 2);
}

TEST(Check_command, A_script_not_in_utf8_is_status_2_with_the_runs_error_line) {
  const Temp_dir dir;
  // The byte E9 is an accented e in Latin-1. In UTF-8 it opens a sequence of three bytes, and the
  // parenthesis after it cannot continue one.
  Write_file(dir.path + "/s.glorp", "owo (caf\xe9)");
  const Glorp_run run = Run_with({"--check", dir.path + "/s.glorp"});
  EXPECT_EQ(run.errors, "Error in file: " + dir.path + "/s.glorp is not UTF-8 text\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 2);
}

// ---- -e and --trace ----

// The words given run as a script would, standard input being its input.
TEST(Words_argument, Runs_as_the_same_script_from_a_file) {
  const std::string words = "_shyan_ s = x uwu s (Name:) owo s _yan_ n = 2 n * 21 owo n owo nme";
  const Glorp_run given = Run_with({"-e", words}, "Ada\n");
  const Temp_dir dir;
  Write_file(dir.path + "/s.glorp", words);
  const Glorp_run file = Run_with({dir.path + "/s.glorp"}, "Ada\n");
  // Fixed in full as well as compared with the file's run below, since two runs that are wrong in
  // the same way would still be equal. `n * 21` makes 42 of 2, and the last statement, on an
  // undeclared name, ends the run with status 1.
  EXPECT_EQ(given.output, "Name:Ada\n42\nError in owo\n");
  EXPECT_EQ(given.output, file.output);
  EXPECT_EQ(given.status, 1);
  // The run's error line belongs to standard output, so nothing is left for standard error.
  EXPECT_EQ(given.errors, "");
}

// One line a statement run on standard error; standard output is byte
// for byte a plain run's.
TEST(Trace, Tells_every_statement_and_leaves_the_output_as_it_is) {
  // Covers a note, both declarations, a read with and without a variable, operators, a repeat, a
  // value that needs escaping and an error. The word after the error must have no line in the
  // trace, as the run has ended.
  const std::string script =
      "# hi\n_shyan_ s = x uwu s (Name:)\nowo s\n_yan_ n = 7 n / 2 n + 1 uwu\n"
      "_Glorp_ owo (hi) _Qo_\n_shyan_ q = a\"b\\c\nowo nme\nnever\n";
  const Temp_dir dir;
  const std::string path = dir.path + "/s.glorp";
  Write_file(path, script);
  // Two lines for two reads: the first is stored in `s`, the second is read by the bare `uwu` and
  // dropped.
  const Glorp_run traced = Run_with({"--trace", path}, "Ada\nzzz\n");
  const Glorp_run plain = Run_with({path}, "Ada\nzzz\n");
  EXPECT_EQ(traced.output, plain.output);
  EXPECT_EQ(traced.status, plain.status);
  // Each line holds line:column, the statement and its effect, parted by tabs. A word before an
  // operator gets two lines at one place: `n` at 4:13 is first passed over alone, then `n / 2` is
  // told at its left operand. The repeat shows its counters: `_Qo_` at 5:18 goes back to 5:9 while
  // loops is 1, and with loops at 0 it is passed over, so `owo (hi)` appears twice.
  EXPECT_EQ(traced.errors,
            "1:1\t#\tpassed over\n"
            "1:3\thi\tpassed over\n"
            "2:1\t_shyan_ s = x\ts = \"x\" (str)\n"
            "2:15\tuwu s (Name:)\tread \"Ada\"; s = \"Ada\" (str)\n"
            "3:1\towo s\tprinted\n"
            "4:1\t_yan_ n = 7\tn = \"7\" (int)\n"
            "4:13\tn\tpassed over\n"
            "4:13\tn / 2\tn = 3.5 (int)\n"
            "4:19\tn\tpassed over\n"
            "4:19\tn + 1\tn = 4 (int)\n"
            "4:25\tuwu\tread \"zzz\"; dropped\n"
            "5:1\t_Glorp_\topened; loops 1 ignors 0\n"
            "5:9\towo (hi)\tprinted\n"
            "5:18\t_Qo_\tback to 5:9; loops 0 ignors 1\n"
            "5:9\towo (hi)\tprinted\n"
            "5:18\t_Qo_\tpassed over (second pass); loops 0 ignors 0\n"
            "6:1\t_shyan_ q = a\"b\\c\tq = \"a\\\"b\\\\c\" (str)\n"
            "7:1\towo nme\terror: Error in owo\n");
  // An empty repeat: the word after `_Glorp_` is the `_Qo_` itself, so it jumps back to its own
  // place, 1:9, and is passed over on the second visit instead of looping for ever.
  const Glorp_run words = Run_with({"--trace", "-e", "_Glorp_ _Qo_ x"});
  EXPECT_EQ(words.output, "33333333333333\n");
  EXPECT_EQ(words.errors,
            "1:1\t_Glorp_\topened; loops 1 ignors 0\n"
            "1:9\t_Qo_\tback to 1:9; loops 0 ignors 1\n"
            "1:9\t_Qo_\tpassed over (second pass); loops 0 ignors 0\n"
            "1:14\tx\tpassed over\n");
  EXPECT_EQ(words.status, 0);
}

// The page's trace reader is tested on web/test/trace_fixture.txt: that
// must be what glorp writes for this script, or the reader is tested on
// a format glorp no longer has.
TEST(Trace, The_pages_fixture_is_glorps_own_trace) {
  const Temp_dir dir;
  const std::string path = dir.path + "/fixture.glorp";
  // The script, the input below and the fixture belong together: a change to one means writing the
  // fixture anew. The trace names places by line and column without the path, so the temporary
  // directory does not show in it.
  Write_file(path, "_yan_ x = 1\n_Glorp_ _Glorp_\nx * 2\n_Qo_ _Qo_\n_shyan_ s = a\"b\\c uwu s\nuwu n owo x\nx owo y\n");
  // The second input line is empty on purpose: it is what `uwu n` reads, where `n` is no variable.
  const Glorp_run traced = Run_with({"--trace", path}, "Ada\n\n");
  EXPECT_EQ(traced.errors, Read_file(std::string(GLORP_SOURCE_DIR) + "/web/test/trace_fixture.txt"));
  // The two nested repeats run `x * 2` 2 × 2 = 4 times, so x goes from 1 through 2, 4 and 8 to 16.
  // The final `owo y` names no variable and ends the run with status 1.
  EXPECT_EQ(traced.output, Repeat("33333333333333\n", 3) + ">>>>>>16\nError in owo\n");
  EXPECT_EQ(traced.status, 1);
}

}  // namespace
