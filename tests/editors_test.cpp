// The editor support in editors/: Vim loads the syntax file without an
// error, detects glorp scripts and highlights each kind of word; the
// TextMate grammar of the VS Code extension tokenizes the same words the
// same way.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/word.h"
#include "run_glorp.h"

namespace {

namespace fs = std::filesystem;

const fs::path editors_dir = fs::path(GLORP_SOURCE_DIR) / "editors";

// One line with every kind of word, and what each word is; an empty kind
// is a word that nothing highlights.
const std::string sample_line = "_yan_ n = 1_000 owo (hi) _Glorp_ n + -2 _Qo_ _wow_ x+1 (a b) OWO owo(x)";
const std::vector<std::pair<std::string, std::string>> sample_words = {
    {"_yan_", "declaration"}, {"n", ""},         {"=", "operator"},  {"1_000", "number"}, {"owo", "statement"},
    {"(hi)", "text"},         {"_Glorp_", "repeat"}, {"n", ""},      {"+", "operator"},   {"-2", "number"},
    {"_Qo_", "repeat"},       {"_wow_", "wow"},  {"x+1", ""},        {"(a", ""},          {"b)", ""},
    {"OWO", ""},              {"owo(x)", ""}};

std::string Quoted(const std::string& text) { return Shell_quoted(text); }

// Vim's name for each kind of word.
std::string Vim_group(const std::string& kind) {
  if (kind.empty()) return "";
  std::string group = "glorp" + kind;
  group[5] = static_cast<char>(group[5] - 'a' + 'A');
  return group;
}

// Opens file in Vim with only editors/vim added to the runtime path, and
// gives the file type, the syntax group at each (line, column) and the
// last error message, one a line.
std::vector<std::string> Vim_report(const std::string& file, const std::vector<std::pair<int, int>>& places) {
  const Temp_dir dir;
  const std::string out = dir.path + "/report";
  std::string positions = "[";
  for (const auto& [line, column] : places) {
    positions += '[';
    positions += std::to_string(line);
    positions += ',';
    positions += std::to_string(column);
    positions += "],";
  }
  positions += "]";
  const Command_run run = Run_command(
      "vim -N -u NONE -i NONE -es --cmd " + Quoted("set runtimepath^=" + (editors_dir / "vim").string()) +
          " -c 'filetype on' -c 'syntax on' -c " + Quoted("edit " + file) + " -c " +
          Quoted("call writefile([&filetype] + map(" + positions +
                 ", {_, p -> synIDattr(synID(p[0], p[1], 1), \"name\")}) + [v:errmsg], \"" + out + "\")") +
          " -c 'qa!'",
      std::chrono::seconds(30));
  EXPECT_EQ(run.status, 0) << run.output;
  return Lines_of(Read_file(out));
}

TEST(Vim, Loads_the_syntax_file_and_highlights_each_kind_of_word) {
  if (!Have_command("vim")) GTEST_SKIP() << "vim is not installed (make test installs it)";
  const Temp_dir dir;
  const std::string file = dir.path + "/sample.glorp";
  Write_file(file, sample_line + "\n");
  std::vector<std::pair<int, int>> places;
  size_t at = 0;
  for (const auto& [word, kind] : sample_words) {
    at = sample_line.find(word, at);
    places.push_back({1, static_cast<int>(at + 1)});
    at += word.size();
  }
  const std::vector<std::string> report = Vim_report(file, places);
  ASSERT_EQ(report.size(), places.size() + 2) << Read_file(file);
  EXPECT_EQ(report.front(), "glorp");
  EXPECT_EQ(report.back(), "") << "Vim reported an error";
  for (size_t i = 0; i < sample_words.size(); ++i)
    EXPECT_EQ(report[i + 1], Vim_group(sample_words[i].second)) << sample_words[i].first;
}

TEST(Vim, Detects_a_script_by_its_first_line) {
  if (!Have_command("vim")) GTEST_SKIP() << "vim is not installed (make test installs it)";
  const Temp_dir dir;
  const std::string file = dir.path + "/hello";
  Write_file(file, "#!/usr/bin/env glorp\nowo (a)\n");
  const std::vector<std::string> report = Vim_report(file, {{1, 1}, {1, 16}, {2, 1}});
  EXPECT_EQ(report, (std::vector<std::string>{"glorp", "glorpShebang", "glorpShebang", "glorpStatement", ""}));
}

// TextMate's rule, in Python's re (whose syntax the grammar keeps to): at
// each place the earliest match wins, the first rule among equals.
const char* const tokenizer = R"(
import json, re, sys
grammar = json.load(open(sys.argv[1]))
package = json.load(open(sys.argv[2]))
contributed = package["contributes"]["grammars"][0]
assert contributed["scopeName"] == grammar["scopeName"] == "source.glorp", "scope names differ"
assert package["contributes"]["languages"][0]["extensions"] == [".glorp"], "not for .glorp files"
def rules(patterns):
    for p in patterns:
        if "include" in p:
            yield from rules([grammar["repository"][p["include"][1:]]])
        elif "patterns" in p:
            yield from rules(p["patterns"])
        else:
            yield re.compile(p["match"]), p["name"]
compiled = list(rules(grammar["patterns"]))
for line in sys.stdin.read().splitlines():
    at = 0
    while at < len(line):
        found = [(m.start(), i, m, name) for i, (rule, name) in enumerate(compiled)
                 for m in [rule.search(line, at)] if m]
        if not found:
            break
        start, _, m, name = min(found, key=lambda f: (f[0], f[1]))
        print(m.group(0) + " " + name)
        at = max(m.end(), start + 1)
)";

TEST(TextMate_grammar, Tokenizes_each_kind_of_word) {
  if (!Have_command("python3")) GTEST_SKIP() << "python3 is not installed";
  const Temp_dir dir;
  Write_file(dir.path + "/tokenize.py", tokenizer);
  Write_file(dir.path + "/sample.glorp", "#!/usr/bin/env glorp\n" + sample_line + "\n");
  const Command_run run = Run_command(
      "python3 " + Quoted(dir.path + "/tokenize.py") + " " +
          Quoted((editors_dir / "vscode/syntaxes/glorp.tmLanguage.json").string()) + " " +
          Quoted((editors_dir / "vscode/package.json").string()) + " <" + Quoted(dir.path + "/sample.glorp"),
      std::chrono::seconds(30));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, std::string> scopes = {
      {"declaration", "storage.type.declaration.glorp"}, {"operator", "keyword.operator.glorp"},
      {"number", "constant.numeric.integer.glorp"},      {"statement", "keyword.other.statement.glorp"},
      {"text", "string.unquoted.parenthesised.glorp"},   {"repeat", "keyword.control.repeat.glorp"},
      {"wow", "keyword.control.wow.glorp"}};
  std::string expected = "#!/usr/bin/env glorp comment.line.shebang.glorp\n";
  for (const auto& [word, kind] : sample_words)
    if (!kind.empty()) expected += word + " " + scopes.at(kind) + "\n";
  EXPECT_EQ(run.output, expected);
}

// The words that a pattern for whole keywords names: "a|b" or "(?:a|b)"
// (Vim: "\\%(a\\|b\\)"), or the characters of one class "[-+*/=]".
std::set<std::string> Pattern_words(std::string pattern, const std::string& group_open, const std::string& bar) {
  std::set<std::string> words;
  if (pattern.size() > 2 && pattern.front() == '[' && pattern.back() == ']') {
    for (size_t i = 1; i + 1 < pattern.size(); ++i)
      if (pattern[i] != '\\') words.insert(std::string(1, pattern[i]));
    return words;
  }
  if (pattern.starts_with(group_open)) pattern = pattern.substr(group_open.size(), pattern.size() - group_open.size() - (bar.size() == 1 ? 1 : 2));
  for (size_t at = 0;;) {
    const size_t next = pattern.find(bar, at);
    words.insert(pattern.substr(at, next - at));
    if (next == std::string::npos) break;
    at = next + bar.size();
  }
  return words;
}

// Every keyword and operator that glorp knows, and nothing else.
std::set<std::string> Glorp_keywords() {
  std::set<std::string> words;
  for (const std::string_view text : keyword_texts) words.insert(std::string(text));
  return words;
}

// The editors highlight exactly glorp's own keywords: a keyword added to
// the interpreter and not to an editor (or the other way) shows here.
TEST(Editors, Name_exactly_the_keywords_of_glorp) {
  std::set<std::string> vim, vscode;
  const std::regex vim_rule(R"(syntax match glorp(Declaration|Statement|Repeat|Wow|Operator) /\\%\(\^\\\|\\s\\\)\\@1<=(.*)\\%\(\\s\\\|\$\\\)\\@=/)");
  for (const std::string& line : Lines_of(Read_file(editors_dir / "vim/syntax/glorp.vim"))) {
    std::smatch m;
    if (!std::regex_match(line, m, vim_rule)) continue;
    std::string pattern = m[2];
    for (size_t at; (at = pattern.find("\\/")) != std::string::npos;) pattern.erase(at, 1);
    for (const std::string& word : Pattern_words(pattern, "\\%(", "\\|")) vim.insert(word);
  }
  const std::regex vscode_rule(R"re("name": "(storage\.type|keyword)\.[a-z.]+", "match": "\(\?<!\\\\S\)(.*)\(\?!\\\\S\)")re");
  const std::string grammar = Read_file(editors_dir / "vscode/syntaxes/glorp.tmLanguage.json");
  // One rule a line once the operator's two lines are joined.
  std::string joined = std::regex_replace(grammar, std::regex(R"(",\n\s*"match")"), "\", \"match\"");
  for (const std::string& line : Lines_of(joined)) {
    std::smatch m;
    if (!std::regex_search(line, m, vscode_rule)) continue;
    for (const std::string& word : Pattern_words(m[2], "(?:", "|")) vscode.insert(word);
  }
  // (The playground's highlighting has no list of its own: its words
  // module classifies each word with glorp's own code.)
  EXPECT_EQ(vim, Glorp_keywords());
  EXPECT_EQ(vscode, Glorp_keywords());
}

}  // namespace
