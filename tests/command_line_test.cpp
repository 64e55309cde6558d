// The command line: a script given as an argument (also through "#!"),
// --help, --version, usage errors, and --check's findings.
#include <sys/stat.h>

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

Glorp_run Run_with(std::vector<std::string> arguments, std::string_view input = {}) {
  return Spawn_glorp({.input = input, .time_limit = 10s, .arguments = std::move(arguments)});
}

// The version that CMakeLists.txt gives the project.
std::string Project_version() {
  const std::string cmake = Read_file(fs::path(GLORP_SOURCE_DIR) / "CMakeLists.txt");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(glorp VERSION ([0-9.]+))")));
  return match[1];
}

TEST(Script_argument, Runs_without_the_prompt_and_every_input_line_is_the_scripts) {
  const Temp_dir dir;
  const std::string path = dir.path + "/my script.glorp";
  Write_file(path, "_shyan_ s = x uwu s (First:) owo s uwu s (Second:) owo s");
  const Glorp_run run = Run_with({path}, "Ada\nGrace\n");
  EXPECT_EQ(run.output, "First:Ada\nSecond:Grace\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

// What the arguments ask for, where a dash is a path and where an option.
TEST(Parse_command_line, Options_end_at_a_double_dash_or_the_first_path) {
  struct Case {
    std::vector<const char*> arguments;
    Command command;
    std::string path;
  };
  for (const Case& c : std::vector<Case>{{{}, Command::dialogue, ""},
                                         {{"a.glorp"}, Command::run_script, "a.glorp"},
                                         {{"--", "-x.glorp"}, Command::run_script, "-x.glorp"},
                                         {{"--", "--"}, Command::run_script, "--"},
                                         {{"-"}, Command::run_script, "-"},
                                         {{"--check", "--", "-x"}, Command::check, "-x"},
                                         {{"--check", "--help"}, Command::help, ""},
                                         {{"--"}, Command::dialogue, ""}}) {
    std::vector<const char*> argv = {"glorp"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Command_line line = Parse_command_line(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(line.command, c.command) << line.problem;
    EXPECT_EQ(line.path, c.path);
  }
}

// A path that cannot be run gives the same line as at the path prompt.
TEST(Script_argument, Path_errors_are_the_lines_of_the_path_prompt) {
  const Temp_dir dir;
  Write_file(dir.path + "/latin1.glorp", "owo (caf\xe9)");
  for (const std::string& path : {dir.path + "/none.glorp", dir.path, dir.path + "/latin1.glorp",
                                  std::string(70000, 'x')}) {
    SCOPED_TRACE(path.substr(0, 80));
    const Glorp_run prompted = Spawn_glorp({.input = path + "\n", .time_limit = 10s});
    const Glorp_run given = Run_with({path});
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
  const Temp_dir dir;
  const std::string path = dir.path + "/hello";
  Write_file(path, "#!/usr/bin/env glorp\n_shyan_ s = x uwu s (Name:) owo (Hello) owo s\n");
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  const std::string bin_dir = fs::path(GLORP_BINARY).parent_path().string();
  const Glorp_run run = Spawn_glorp({.input = "Ada\n",
                                     .time_limit = 10s,
                                     .program = path,
                                     .environment = {"PATH=" + bin_dir + ":/usr/bin:/bin"}});
  EXPECT_EQ(run.output, "Name:Hello\nAda\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");

  const Glorp_run prompted = Spawn_glorp({.input = path + "\nAda\n", .time_limit = 10s});
  EXPECT_EQ(prompted.output, "File directory: Name:Hello\nAda\n");
}

TEST(Options, Help_shows_the_usage_and_every_option) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Glorp_run run = Run_with({option});
    EXPECT_EQ(run.output.rfind("Usage: glorp [--check] [--] [PATH]\n", 0), 0u) << run.output;
    for (const char* shown : {"--check PATH", "--help", "--version", "File directory: ", "#!/usr/bin/env glorp"})
      EXPECT_NE(run.output.find(shown), std::string::npos) << shown;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Options, Version_is_the_projects_and_the_manual_pages) {
  const std::string version = Project_version();
  const Glorp_run run = Run_with({"--version"});
  EXPECT_EQ(run.output, "glorp " + version + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string page = Read_file(fs::path(GLORP_SOURCE_DIR) / "glorp.1");
  EXPECT_NE(page.find("\n.TH GLORP 1 "), std::string::npos);
  EXPECT_NE(page.find("\"glorp " + version + "\""), std::string::npos) << "glorp.1's .TH names another version";
}

struct Usage_case {
  const char* name;
  std::vector<std::string> arguments;
  std::string problem;  // the first line on standard error
};

void PrintTo(const Usage_case& c, std::ostream* os) { *os << c.name; }

class Usage_error : public testing::TestWithParam<Usage_case> {};

// As GNU tools do: a line on what is wrong, the usage line, status 2, and
// nothing on standard output; the input is not read.
TEST_P(Usage_error, Says_what_is_wrong_and_exits_2) {
  const Usage_case& c = GetParam();
  const Glorp_run run = Run_with(c.arguments, "examples/hello.glorp\n");
  EXPECT_EQ(run.errors, "glorp: " + c.problem + "\nUsage: glorp [--check] [--] [PATH]\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Usage_error,
    testing::Values(Usage_case{"long_option", {"--bogus"}, "unknown option '--bogus'"},
                    Usage_case{"short_option", {"-x", "a.glorp"}, "unknown option '-x'"},
                    Usage_case{"two_paths", {"a.glorp", "b.glorp"}, "one script path at most: a script reads no arguments"},
                    Usage_case{"check_without_path", {"--check"}, "--check needs the path of a script"},
                    Usage_case{"option_after_path", {"a.glorp", "--help"},
                               "one script path at most: a script reads no arguments"}),
    Name_of());

// ---- --check ----

struct Check_case {
  const char* name;
  std::string script;
  std::string report;  // "{path}" stands for the script's path
  int status;
};

void PrintTo(const Check_case& c, std::ostream* os) { *os << c.name; }

class Check : public testing::TestWithParam<Check_case> {};

// The report goes to standard output; the script is not run, so neither
// its output nor its reads happen.
TEST_P(Check, Reports_the_finding) {
  const Check_case& c = GetParam();
  const Temp_dir dir;
  const std::string path = Write_script(dir, c.script);
  const Glorp_run run = Run_with({"--check", path}, "typed\n");
  const std::string report = Substituted(c.report, dir.path);
  EXPECT_EQ(run.output, report);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Check,
    testing::Values(
        Check_case{"clean",
                   "#!/usr/bin/env glorp\n_yan_ n = 0 _shyan_ s = a=b uwu n (N:)\n"
                   "_Glorp_ n + -1 owo n owo (done) _Qo_ _shyan_ q = _Qo_ s - 1\n",
                   "", 0},
        Check_case{"keyword_in_other_case", "owo (a)\n  OWO (b)\n",
                   "{path}:2:3: `OWO` is not the keyword `owo` (case counts), so it is passed over; intended only "
                   "if it should do nothing\n"
                   "  OWO (b)\n"
                   "  ^\n",
                   1},
        Check_case{"operator_glued", "_yan_ x = 1\nx+1 owo x\n",
                   "{path}:2:1: `x+1` is one word, so no operator in it runs (`x + 1` would be separate words); "
                   "intended if it is a name or a text\n"
                   "x+1 owo x\n"
                   "^\n",
                   1},
        Check_case{"owo_of_no_variable", "_yan_ name = 1\n\towo nme\n",
                   "{path}:2:6: `nme` is neither a parenthesised word nor a variable declared anywhere in the script, "
                   "so this `owo` writes `Error in owo`\n"
                   "\towo nme\n"
                   "\t    ^\n",
                   1},
        Check_case{"words_after_wow", "owo (a) _wow_\nowo (b)\n",
                   "{path}:2:1: the 2 words after `_wow_` never run, as `_wow_` ends the run; intended if they are "
                   "only notes\n"
                   "owo (b)\n"
                   "^\n",
                   1},
        Check_case{"qo_unmatched", "_Glorp_ owo (a) _Qo_ _Qo_",
                   "{path}:1:22: this `_Qo_` closes no `_Glorp_` (none is open here), so it writes "
                   "`Error in _Qo_: no _Glorp_ is open`\n"
                   "_Glorp_ owo (a) _Qo_ _Qo_\n"
                   "                     ^\n",
                   1},
        Check_case{"glorp_unmatched", "_Glorp_ _shyan_ s = _Qo_",
                   "{path}:1:1: this `_Glorp_` is closed by no `_Qo_`, so it has no effect\n"
                   "_Glorp_ _shyan_ s = _Qo_\n"
                   "^\n",
                   1},
        // A word that would drive a terminal is shown escaped, in the
        // finding and in the line under it.
        Check_case{"controls_in_a_word", "owo \x1b]0;t\x07\xc2\x9b\xe2\x80\xae\n",
                   "{path}:1:5: `\\x1b]0;t\\x07<U+009B><U+202E>` is neither a parenthesised word nor a variable "
                   "declared anywhere in the script, so this `owo` writes `Error in owo`\n"
                   "owo \\x1b]0;t\\x07<U+009B><U+202E>\n"
                   "    ^\n",
                   1},
        Check_case{"not_utf8", "owo (caf\xe9)", "Error in file: {path} is not UTF-8 text\n", 2}),
    Name_of());

TEST(Check_command, A_missing_script_is_status_2_with_the_runs_error_line) {
  const Temp_dir dir;
  const Glorp_run run = Run_with({"--check", dir.path + "/none.glorp"});
  EXPECT_EQ(run.output, "Error in file: cannot read " + dir.path + "/none.glorp: No such file or directory\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
