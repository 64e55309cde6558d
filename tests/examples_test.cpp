// The documentation runs: every script in examples/ gives the output kept
// beside it, and every script and shell example in README.md gives the
// output printed under it, so neither can go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "run_glorp.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = GLORP_SOURCE_DIR;
const fs::path examples_dir = source_dir / "examples";

std::vector<std::string> Lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Compares long outputs line by line, so that a failure names the first
// line that differs instead of printing both outputs whole.
void Expect_same_output(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  const auto a = Lines_of(actual), e = Lines_of(expected);
  size_t i = 0;
  while (i < a.size() && i < e.size() && a[i] == e[i]) ++i;
  ADD_FAILURE() << "output differs first at line " << i + 1 << "\n  expected: "
                << (i < e.size() ? e[i] : "<end of output>") << "\n  actual:   "
                << (i < a.size() ? a[i] : "<end of output>")
                << (actual.size() < 2000 && expected.size() < 2000
                        ? "\nwhole expected:\n" + expected + "\nwhole actual:\n" + actual
                        : std::string());
}

// A run ends with status 1 exactly when it ends with an error line.
int Status_for(const std::string& output) {
  const auto lines = Lines_of(output);
  return !lines.empty() && lines.back().find("Error in ") != std::string::npos ? 1 : 0;
}

// A name that gtest accepts: letters, digits and underscores.
std::string Test_name(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

// ---- examples/ ----

std::vector<std::string> Example_names() {
  std::vector<std::string> names;
  if (!fs::is_directory(examples_dir)) return names;
  for (const auto& entry : fs::directory_iterator(examples_dir))
    if (entry.path().extension() == ".glorp") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Example : public testing::TestWithParam<std::string> {};

// The same run with input through a pipe and from a regular file, which
// glorp reads without flushing before each prompt: the bytes must agree.
TEST_P(Example, Prints_its_out_file) {
  const fs::path base = examples_dir / GetParam();
  const fs::path out = fs::path(base).replace_extension(".out");
  const fs::path input = fs::path(base).replace_extension(".input");
  ASSERT_TRUE(fs::exists(out)) << out << " is missing";
  const std::string expected = Read_file(out);
  const std::string typed = fs::path(base).replace_extension(".glorp").string() + "\n" +
                            (fs::exists(input) ? Read_file(input) : std::string());
  for (bool input_is_file : {false, true}) {
    SCOPED_TRACE(input_is_file ? "input from a file" : "input from a pipe");
    const Glorp_run run = Run_glorp_with_input(typed, input_is_file);
    Expect_same_output(run.output, expected);
    EXPECT_EQ(run.status, Status_for(expected));
    EXPECT_EQ(run.errors, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Example, testing::ValuesIn(Example_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return Test_name(info.param); });

TEST(Example_files, Come_in_sets) {
  const auto names = Example_names();
  const std::set<std::string> scripts(names.begin(), names.end());
  for (const auto& entry : fs::directory_iterator(examples_dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".input" || ext == ".out")
      EXPECT_TRUE(scripts.count(entry.path().stem().string())) << entry.path() << " belongs to no script";
    else
      EXPECT_EQ(ext, ".glorp") << entry.path() << " is not a script, an input or an output";
  }
}

// Every example that README.md or the manual page names exists, and so do
// the ones that the guide is built around.
TEST(Example_files, Named_in_the_docs_exist) {
  std::set<std::string> named = {"hello", "greeting", "counting", "powers", "text"};
  const std::regex mention(R"(examples/([a-z0-9_-]+)\.glorp)");
  for (const char* doc : {"README.md", "glorp.1"}) {
    const std::string text = Read_file(source_dir / doc);
    EXPECT_FALSE(text.empty()) << doc << " is missing";
    for (std::sregex_iterator m(text.begin(), text.end(), mention), end; m != end; ++m) named.insert((*m)[1]);
  }
  for (const auto& name : named)
    EXPECT_TRUE(fs::exists(examples_dir / (name + ".glorp"))) << "examples/" << name << ".glorp is missing";
}

// ---- README.md ----

// A fenced block: its info word (glorp, input, output, sh, ...), its lines
// joined with line ends, and the line of its opening fence.
struct Fenced_block {
  std::string info;
  std::string text;
  int line;
};

std::vector<Fenced_block> Fenced_blocks(const std::string& markdown) {
  std::vector<Fenced_block> blocks;
  const auto lines = Lines_of(markdown);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) != 0) continue;
    Fenced_block block{lines[i].substr(3), "", static_cast<int>(i + 1)};
    for (++i; i < lines.size() && lines[i] != "```"; ++i) block.text += lines[i] + "\n";
    blocks.push_back(block);
  }
  return blocks;
}

// A glorp block, with the input block after it if any, and then its
// output block; or a sh block followed by its output block.
struct Readme_case {
  std::string name;
  bool shell;
  std::string program;
  std::string input;
  std::string output;
};

void PrintTo(const Readme_case& c, std::ostream* os) { *os << c.name; }

std::vector<Readme_case> Readme_cases() {
  std::vector<Readme_case> cases;
  const auto blocks = Fenced_blocks(Read_file(source_dir / "README.md"));
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Fenced_block& b = blocks[i];
    if (b.info != "glorp" && b.info != "sh") continue;
    Readme_case c{"line_" + std::to_string(b.line), b.info == "sh", b.text, "", ""};
    size_t next = i + 1;
    if (!c.shell && next < blocks.size() && blocks[next].info == "input") c.input = blocks[next++].text;
    if (next < blocks.size() && blocks[next].info == "output") {
      c.output = blocks[next].text;
      cases.push_back(c);
    } else if (!c.shell) {
      c.output = "<a glorp block with no output block after it>";
      cases.push_back(c);
    }
  }
  return cases;
}

// Runs a shell snippet in the source tree, with the glorp under test first
// on PATH; standard error goes to a file of its own.
Glorp_run Run_shell(const std::string& snippet) {
  const Temp_dir temp;
  const std::string& dir = temp.path;
  Write_file(dir + "/snippet.sh", snippet);
  const std::string command = "cd '" + source_dir.string() + "' && PATH='" +
                              fs::path(GLORP_BINARY).parent_path().string() + "':\"$PATH\" sh '" + dir +
                              "/snippet.sh' 2>'" + dir + "/errors' </dev/null";
  Glorp_run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = Read_file(dir + "/errors");
  return run;
}

class Readme : public testing::TestWithParam<Readme_case> {};

TEST_P(Readme, Example_prints_what_the_guide_shows) {
  const Readme_case& c = GetParam();
  const Glorp_run run = c.shell ? Run_shell(c.program) : Run_glorp_script(c.program, c.input);
  Expect_same_output(run.output, c.output);
  EXPECT_EQ(run.status, Status_for(c.output));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Guide, Readme, testing::ValuesIn(Readme_cases()), Name_of());

// The guide has examples for every statement; losing them to a change in
// the block format would silently test nothing.
TEST(Readme_examples, Are_found) {
  const auto cases = Readme_cases();
  const auto scripts = std::count_if(cases.begin(), cases.end(), [](const Readme_case& c) { return !c.shell; });
  EXPECT_GE(scripts, 15);
  EXPECT_GE(cases.size() - static_cast<size_t>(scripts), 3u);
}

// ---- README.md's table of error lines ----

// One way to reach an error line. The script, when there is one, is written
// to DIR/script.glorp; "$DIR" in the typed bytes and in the expected output
// stands for the case's directory, and "$PATH" for the script's path. The
// output is what follows the path prompt.
struct Error_case {
  const char* name;
  std::optional<std::string> script;
  std::string typed;
  std::string output;
};

void PrintTo(const Error_case& c, std::ostream* os) { *os << c.name; }

std::string Substituted(std::string text, const std::string& dir) {
  for (const auto& [token, value] : {std::pair<std::string, std::string>{"$PATH", dir + "/script.glorp"},
                                     std::pair<std::string, std::string>{"$DIR", dir}})
    for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
  return text;
}

const std::string big_script = "\x01";  // marks the sparse script of 2 GiB and one byte

const std::vector<Error_case> error_cases = {
    {"no_path", std::nullopt, "", "Error in file: no path given\n"},
    {"path_too_long", std::nullopt, std::string(70000, 'x') + "\n", "Error in file: path is too long\n"},
    {"missing_file", std::nullopt, "$DIR/none.glorp\n",
     "Error in file: cannot read $DIR/none.glorp: No such file or directory\n"},
    {"directory", std::nullopt, "$DIR\n", "Error in file: cannot read $DIR: Is a directory\n"},
    {"script_too_large", big_script, "$PATH\n", "Error in file: cannot read $PATH: file is too large\n"},
    {"script_not_utf8", "owo (a) \xff", "$PATH\n", "Error in file: $PATH is not UTF-8 text\n"},
    {"owo_no_text", "owo nothing", "$PATH\n", "Error in owo\n"},
    {"owo_last_word", "owo (a) owo", "$PATH\n", "a\nError in owo\n"},
    {"mute", "_yan_ n = 0 uwu n (N:) owo n", "$PATH\n4 2\n", "N:Error in uwu: man, you are in the mute\n"},
    {"mute_empty_line", "_yan_ n = 0 uwu n (N:) owo n", "$PATH\n\n", "N:Error in uwu: man, you are in the mute\n"},
    {"no_input", "_shyan_ s = a uwu s (Say:)", "$PATH\n", "Say:Error in uwu: no input\n"},
    {"no_input_pause", "uwu", "$PATH\n", ">>>Error in uwu: no input\n"},
    {"input_not_utf8", "_shyan_ s = a uwu s", "$PATH\n\xc3\n", ">>>Error in uwu: input is not UTF-8 text\n"},
    {"wow", "_wow_ owo (after)", "$PATH\n", "Error in _wow_: go read docs u clown\n"},
    {"stray_qo", "_Qo_", "$PATH\n", "Error in _Qo_: no _Glorp_ is open\n"},
    {"qo_after_closed_pair", "_Glorp_ owo (a) _Qo_ _Qo_", "$PATH\n",
     "a\n33333333333333\na\nError in _Qo_: no _Glorp_ is open\n"},
    {"missing_value", "_shyan_ s =", "$PATH\n", "Error in _shyan_: missing value\n"},
    {"missing_value_cheh", "owo (a) _cheh_ a =", "$PATH\n", "a\nError in _cheh_: missing value\n"},
    {"missing_right_operand", "_yan_ x = 1 x *", "$PATH\n", "Error in *: missing right operand\n"},
    {"arr_plus", "_cheh_ a = 1 a + 1", "$PATH\n", "Error in +\n"},
    {"text_minus_text", "_shyan_ s = abc s - def", "$PATH\n", "Error in -\n"},
    {"int_times_arr", "_cheh_ a = 1 _yan_ n = 2 n * a", "$PATH\n", "Error in *\n"},
    {"arr_divide", "_cheh_ a = 1 a / 1", "$PATH\n", "Error in / Killer Bee\n"},
    {"text_divide_text", "_shyan_ s = abc s / def", "$PATH\n", "Error in / Killer Bee\n"},
    {"too_short", "_shyan_ s = abc s / 4", "$PATH\n", "Error in /: _shyan_ variable is too short\n"},
    {"operator_first_evaluates_first", "- a b", "$PATH\n", "Error in -\n"},
    {"operator_first_no_variable", "+ a b", "$PATH\n", "Error in +: b is not a variable\n"},
    {"not_an_integer", "_yan_ x = 1 _yan_ y = 2 uwu y x * y", "$PATH\nmany\n",
     ">>>Error in *: many is not an integer\n"},
    {"division_by_zero", "_yan_ x = 1 x / 0", "$PATH\n", "Error in /: division by zero\n"},
    {"division_by_empty_text", "_yan_ x = 1 _shyan_ e = a e * 0 x / e", "$PATH\n", "Error in /: division by zero\n"},
    {"quotient_too_large", "_yan_ x = 1" + std::string(400, '0') + " x / 1", "$PATH\n",
     "Error in /: result is too large\n"},
    {"padding_too_large", "_shyan_ s = a s + 1073741824", "$PATH\n", "Error in +: result is too large\n"},
    {"repeat_too_large", "_shyan_ s = ab s * 536870913", "$PATH\n", "Error in *: result is too large\n"},
};

class Error_line : public testing::TestWithParam<Error_case> {};

TEST_P(Error_line, Ends_the_run_with_status_1) {
  const Error_case& c = GetParam();
  const Temp_dir temp;
  const std::string& dir = temp.path;
  if (c.script == big_script) {
    std::ofstream(dir + "/script.glorp").close();
    fs::resize_file(dir + "/script.glorp", (uintmax_t{1} << 31) + 1);  // sparse: no disk used
  } else if (c.script) {
    Write_file(dir + "/script.glorp", *c.script);
  }
  const Glorp_run run = Run_glorp_with_input(Substituted(c.typed, dir));
  EXPECT_EQ(run.output, "File directory: " + Substituted(c.output, dir));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Error_line, testing::ValuesIn(error_cases), Name_of());

// Each row of the guide's error table is a line that some case above
// writes, so a message that changes or disappears shows up here.
TEST(Error_table, Every_line_in_the_guide_is_written_by_a_case) {
  // Reaching these takes more than 1 GiB of input, more than 2^24
  // repeat markers pending at once, a number of 1.3 billion digits, or a
  // memory limit (tests/memory_test.cpp).
  const std::set<std::string> heavy = {"Error in uwu: input is too long", "Error in OP: number is too large",
                                       "Error in OP: not enough memory", "Error in uwu: not enough memory",
                                       "Error in file: not enough memory",
                                       "Error in _Glorp_: too many _Glorp_ are open",
                                       "Error in _Qo_: too many _Qo_ are waiting"};
  std::vector<std::string> written;
  for (const auto& c : error_cases) written.push_back(Lines_of(c.output).back());
  size_t rows = 0;
  const std::regex code_span("`([^`]*)`");
  for (const auto& line : Lines_of(Read_file(source_dir / "README.md"))) {
    if (line.rfind("| `Error in", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" |", 2) - 2);
    for (std::sregex_iterator m(cell.begin(), cell.end(), code_span), end; m != end; ++m) {
      const std::string shown = (*m)[1];
      ++rows;
      if (heavy.count(shown)) continue;
      // The placeholders in capitals stand for any text; a prompt may
      // stand before the error on its line.
      const std::string pattern = ".*" + std::regex_replace(
          std::regex_replace(shown, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"),
          std::regex("PATH|REASON|KEYWORD|OP|WORD|VALUE"), ".+");
      const std::regex row(pattern);
      EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                              [&](const std::string& w) { return std::regex_match(w, row); }))
          << "no case writes " << shown;
    }
  }
  EXPECT_GE(rows, 20u);
}

// A full or closed standard output is the one error that goes to standard
// error.
TEST(Error_table, A_standard_output_that_cannot_be_written_gives_status_1) {
  for (const char* redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    const Glorp_run run = Run_shell(std::string("printf 'examples/counting.glorp\\n' | glorp ") + redirect + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "glorp: cannot write standard output\n");
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
