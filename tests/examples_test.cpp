// The documentation runs: every script in examples/ gives the output kept
// beside it, and every script and shell example in README.md gives the
// output printed under it, so neither can go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = GLORP_SOURCE_DIR;
const fs::path examples_dir = source_dir / "examples";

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

// Runs a shell snippet in the source tree, as a reader would after `make
// run`: the guide's build/glorp, and build put on PATH, stand for the glorp
// under test; a plain glorp is not found unless the snippet puts it on PATH. Standard error goes to a file of its own; a snippet that
// does not end within the time limit is killed.
Glorp_run Run_shell(std::string snippet) {
  const Temp_dir temp;
  const std::string& dir = temp.path;
  const std::string binary = GLORP_BINARY;
  const std::string bin_dir = fs::path(binary).parent_path().string();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"build/glorp", "'" + binary + "'"},
                                 std::pair<std::string, std::string>{"$PWD/build", bin_dir}})
    for (size_t at = 0; (at = snippet.find(from, at)) != std::string::npos; at += to.size())
      snippet.replace(at, from.size(), to);
  Write_file(dir + "/snippet.sh", snippet);
  const std::string command = "cd '" + source_dir.string() + "' && sh '" + dir + "/snippet.sh' 2>'" + dir + "/errors'";
  Glorp_run run = Spawn_glorp({.time_limit = std::chrono::seconds(30), .arguments = {"-c", command}, .program = "/bin/sh"});
  EXPECT_TRUE(run.ended) << "killed at the time limit";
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

// Losing the guide's examples to a change in the block format would
// silently test nothing: every glorp block of the guide is a case.
TEST(Readme_examples, Every_glorp_block_is_a_case) {
  const auto lines = Lines_of(Read_file(source_dir / "README.md"));
  const auto blocks = std::count(lines.begin(), lines.end(), std::string("```glorp"));
  const auto cases = Readme_cases();
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(std::count_if(cases.begin(), cases.end(), [](const Readme_case& c) { return !c.shell; }), blocks);
}

// ---- README.md's table of error lines ----

// One way to reach each error line of the guide; every case ends with
// status 1. The sparse script of 2 GiB and one byte has no bytes to read.
Script_case Error_case(std::string name, std::optional<std::string> script, std::string path_line,
                       std::string input, std::string output, uint64_t file_size = 0) {
  return {.name = std::move(name), .script = std::move(script), .input = std::move(input),
          .output = std::move(output), .status = 1, .path_line = std::move(path_line), .file_size = file_size};
}

const std::vector<Script_case> error_cases = {
    Error_case("no_path", std::nullopt, "", "", "Error in file: no path given\n"),
    Error_case("path_too_long", std::nullopt, std::string(70000, 'x') + "\n", "",
               "Error in file: path is too long\n"),
    Error_case("missing_file", std::nullopt, "{dir}/none.glorp\n", "",
               "Error in file: cannot read {dir}/none.glorp: No such file or directory\n"),
    Error_case("directory", std::nullopt, "{dir}\n", "", "Error in file: cannot read {dir}: Is a directory\n"),
    Error_case("script_too_large", "", "{path}\n", "",
               "Error in file: cannot read {path}: file is too large\n", (uint64_t{1} << 31) + 1),
    Error_case("script_not_utf8", "owo (a) \xff", "{path}\n", "", "Error in file: {path} is not UTF-8 text\n"),
    Error_case("owo_no_text", "owo nothing", "{path}\n", "", "Error in owo\n"),
    Error_case("owo_last_word", "owo (a) owo", "{path}\n", "", "a\nError in owo\n"),
    Error_case("mute", "_yan_ n = 0 uwu n (N:) owo n", "{path}\n", "4 2\n",
               "N:Error in uwu: man, you are in the mute\n"),
    Error_case("mute_empty_line", "_yan_ n = 0 uwu n (N:) owo n", "{path}\n", "\n",
               "N:Error in uwu: man, you are in the mute\n"),
    Error_case("no_input", "_shyan_ s = a uwu s (Say:)", "{path}\n", "", "Say:Error in uwu: no input\n"),
    Error_case("no_input_pause", "uwu", "{path}\n", "", ">>>Error in uwu: no input\n"),
    Error_case("input_not_utf8", "_shyan_ s = a uwu s", "{path}\n", "\xc3\n",
               ">>>Error in uwu: input is not UTF-8 text\n"),
    Error_case("wow", "_wow_ owo (after)", "{path}\n", "", "Error in _wow_: go read docs u clown\n"),
    Error_case("stray_qo", "_Qo_", "{path}\n", "", "Error in _Qo_: no _Glorp_ is open\n"),
    Error_case("qo_after_closed_pair", "_Glorp_ owo (a) _Qo_ _Qo_", "{path}\n", "",
               "a\n33333333333333\na\nError in _Qo_: no _Glorp_ is open\n"),
    Error_case("missing_value", "_shyan_ s =", "{path}\n", "", "Error in _shyan_: missing value\n"),
    Error_case("missing_value_cheh", "owo (a) _cheh_ a =", "{path}\n", "", "a\nError in _cheh_: missing value\n"),
    Error_case("missing_right_operand", "_yan_ x = 1 x *", "{path}\n", "", "Error in *: missing right operand\n"),
    Error_case("arr_plus", "_cheh_ a = 1 a + 1", "{path}\n", "", "Error in +\n"),
    Error_case("text_minus_text", "_shyan_ s = abc s - def", "{path}\n", "", "Error in -\n"),
    Error_case("int_times_arr", "_cheh_ a = 1 _yan_ n = 2 n * a", "{path}\n", "", "Error in *\n"),
    Error_case("arr_divide", "_cheh_ a = 1 a / 1", "{path}\n", "", "Error in / Killer Bee\n"),
    Error_case("text_divide_text", "_shyan_ s = abc s / def", "{path}\n", "", "Error in / Killer Bee\n"),
    Error_case("too_short", "_shyan_ s = abc s / 4", "{path}\n", "", "Error in /: _shyan_ variable is too short\n"),
    Error_case("operator_first_evaluates_first", "- a b", "{path}\n", "", "Error in -\n"),
    Error_case("operator_first_no_variable", "+ a b", "{path}\n", "", "Error in +: b is not a variable\n"),
    Error_case("not_an_integer", "_yan_ x = 1 _yan_ y = 2 uwu y x * y", "{path}\n", "many\n",
               ">>>Error in *: many is not an integer\n"),
    Error_case("division_by_zero", "_yan_ x = 1 x / 0", "{path}\n", "", "Error in /: division by zero\n"),
    Error_case("division_by_empty_text", "_yan_ x = 1 _shyan_ e = a e * 0 x / e", "{path}\n", "",
               "Error in /: division by zero\n"),
    Error_case("quotient_too_large", "_yan_ x = 1" + std::string(400, '0') + " x / 1", "{path}\n", "",
               "Error in /: result is too large\n"),
    Error_case("padding_too_large", "_shyan_ s = a s + 1073741824", "{path}\n", "",
               "Error in +: result is too large\n"),
    Error_case("repeat_too_large", "_shyan_ s = ab s * 536870913", "{path}\n", "",
               "Error in *: result is too large\n"),
};

class Error_line : public testing::TestWithParam<Script_case> {};

TEST_P(Error_line, Ends_the_run_with_status_1) { Expect_case(GetParam()); }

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
  // These need a standard input that fails to read, which the cases here
  // (a pipe) cannot give: streams_test.cpp writes them.
  const std::set<std::string> elsewhere = {"Error in file: cannot read standard input: REASON",
                                           "Error in uwu: cannot read standard input: REASON"};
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
      if (heavy.count(shown) || elsewhere.count(shown)) continue;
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
    const Glorp_run run = Run_shell(std::string("printf 'examples/counting.glorp\\n' | build/glorp ") + redirect + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "glorp: cannot write standard output\n");
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
