// The check: one walk over the words that steps from statement to
// statement as a run's first pass would, without jumping back, and the
// findings it collects.
#include "startup/check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "arith/integer_rule.h"
#include "base/shown_text.h"
#include "base/utf8.h"
#include "startup/cut.h"
#include "startup/location.h"
#include "startup/script_file.h"
#include "startup/words.h"

namespace {

constexpr std::array<std::string_view, 8> keywords = {"_yan_",   "_shyan_", "_cheh_", "owo",
                                                      "uwu",     "_Glorp_", "_Qo_",   "_wow_"};

bool Is_operator_character(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '='; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The keyword that the text spells in other case, or an empty view.
std::string_view Keyword_in_other_case(std::string_view text) {
  for (const std::string_view keyword : keywords) {
    if (keyword.size() != text.size() || keyword == text) continue;
    if (std::equal(text.begin(), text.end(), keyword.begin(), [](char a, char b) { return Lower(a) == Lower(b); }))
      return keyword;
  }
  return {};
}

// A word that holds an operator character ("=" too) and other characters,
// and is no parenthesised word and no integer (-5 is one).
bool Glues_an_operator(const Word_info& info, std::string_view text) {
  if (Is_parenthesised(info) || text.size() < 2) return false;
  const bool has_operator = std::any_of(text.begin(), text.end(), Is_operator_character);
  const bool has_other = !std::all_of(text.begin(), text.end(), Is_operator_character);
  Integer ignored;
  return has_operator && has_other && !Parse_integer(text, ignored);
}

// The word with spaces around each run of operator characters.
std::string Spaced(std::string_view text) {
  std::string spaced;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool op = Is_operator_character(text[i]);
    if (i > 0 && op != Is_operator_character(text[i - 1])) spaced.push_back(' ');
    spaced.push_back(text[i]);
  }
  return spaced;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '`');
  Append_shown_text(quoted, text);
  quoted.push_back('`');
  return quoted;
}

struct Finding {
  size_t index;  // of the word it points at
  std::string message;
};

struct Loose_word {
  size_t index;
  bool passed_over;  // else an operand
};

struct Checker {
  const Word_list& words;
  const Word_dictionary& dictionary;
  std::vector<Finding> findings;
  std::vector<bool> declared;  // by word id: declared by some statement of the walk so far

  const Word_info& Info_of(size_t i) const { return dictionary.infos[words[i].id]; }
  std::string_view Text_of(size_t i) const { return Word_bytes(dictionary, Info_of(i)); }
  bool Present(size_t i) const { return i < words.size(); }
  bool Declared(size_t i) const { return declared[words[i].id]; }
  void Add(size_t index, std::string message) { findings.push_back({index, std::move(message)}); }

  // Walks from the first word, statement by statement. Gives back, for
  // the checks that need every declaration known, the words that an owo
  // prints, and the loose words: those passed over and the operators'
  // operands.
  void Walk(size_t first, std::vector<size_t>& printed, std::vector<Loose_word>& loose) {
    std::vector<size_t> open_glorps;
    bool after_wow = false;
    for (size_t p = first; p < words.size();) {
      switch (Kind_of(words[p])) {
        case Word_kind::yan:
        case Word_kind::shyan:
        case Word_kind::cheh:
          if (Present(p + 2) && Kind_of(words[p + 2]) == Word_kind::equals) {
            declared[words[p + 1].id] = true;
            p += 4;
          } else {
            ++p;
          }
          break;
        case Word_kind::owo:
          if (Present(p + 1)) printed.push_back(p + 1);
          else Add(p, "`owo` is the last word, with nothing to print, so it writes `Error in owo`");
          p += 2;
          break;
        case Word_kind::uwu:
          if (Present(p + 1) && Declared(p + 1)) p += Present(p + 2) && Is_parenthesised(Info_of(p + 2)) ? 3 : 2;
          else ++p;
          break;
        case Word_kind::glorp:
          open_glorps.push_back(p++);
          break;
        case Word_kind::qo:
          if (open_glorps.empty())
            Add(p, "this `_Qo_` closes no `_Glorp_` (none is open here), so it writes "
                   "`Error in _Qo_: no _Glorp_ is open`");
          else open_glorps.pop_back();
          ++p;
          break;
        case Word_kind::wow:
          if (!after_wow && Present(p + 1)) {
            after_wow = true;
            const size_t after = words.size() - p - 1;
            Add(p + 1, "the " + std::to_string(after) + (after == 1 ? " word" : " words") +
                           " after `_wow_` never run, as `_wow_` ends the run; intended if they are only notes");
          }
          ++p;
          break;
        case Word_kind::plus:
        case Word_kind::minus:
        case Word_kind::times:
        case Word_kind::divide:
          if (p > 0) loose.push_back({p - 1, false});
          if (Present(p + 1)) loose.push_back({p + 1, false});
          p += 2;
          break;
        case Word_kind::equals: ++p; break;
        case Word_kind::other:
          // A left operand is taken by the operator after it.
          if (!(Present(p + 1) && Is_operator(Kind_of(words[p + 1])))) loose.push_back({p, true});
          ++p;
          break;
      }
    }
    for (const size_t p : open_glorps) Add(p, "this `_Glorp_` is closed by no `_Qo_`, so it has no effect");
  }

  void Check_printed(size_t p) {
    const std::string_view text = Text_of(p);
    if (Is_parenthesised(Info_of(p)) || Declared(p)) return;
    std::string message = Quoted(text) +
                          " is neither a parenthesised word nor a variable declared anywhere in the script, "
                          "so this `owo` writes `Error in owo`";
    if (text[0] == '(') message += "; a parenthesised word holds no white space: write `_` for a space";
    Add(p, std::move(message));
  }

  void Check_loose(const Loose_word& word) {
    const size_t p = word.index;
    const std::string_view text = Text_of(p);
    if (Declared(p)) return;
    const std::string_view keyword = word.passed_over ? Keyword_in_other_case(text) : std::string_view();
    if (!keyword.empty()) {
      Add(p, Quoted(text) + " is not the keyword " + Quoted(keyword) +
                 " (case counts), so it is passed over; intended only if it should do nothing");
    } else if (Glues_an_operator(Info_of(p), text)) {
      Add(p, Quoted(text) + " is one word, so no operator in it runs (" + Quoted(Spaced(text)) +
                 " would be separate words); intended if it is a name or a text");
    }
  }
};

}  // namespace

int Check_script_file(const std::string& path, std::string& report) {
  Script_bytes bytes;
  std::string reason;
  bool read;
  try {
    read = Read_script_file(path, bytes, reason);
  } catch (const std::bad_alloc&) {
    report = "Error in file: not enough memory\n";
    return 2;
  }
  if (!read) {
    report = "Error in file: cannot read " + path + ": " + reason + "\n";
    return 2;
  }
  const std::string_view script = Script_text(bytes);
  if (!Is_valid_utf8(script)) {
    report = "Error in file: " + path + " is not UTF-8 text\n";
    return 2;
  }
  Word_list words;
  Word_dictionary dictionary;
  Split_words(script, words, dictionary);
  Checker checker{words, dictionary, {}, std::vector<bool>(dictionary.infos.size())};

  // A first line "#!..." names the interpreter for the system: its words
  // are passed over, and none of them is a finding.
  const size_t first = script.starts_with("#!") ? Count_words(script.substr(0, script.find('\n'))) : 0;
  std::vector<size_t> printed;
  std::vector<Loose_word> loose;
  checker.Walk(first, printed, loose);
  for (const size_t p : printed) checker.Check_printed(p);
  for (const Loose_word& word : loose) checker.Check_loose(word);

  std::vector<Finding>& findings = checker.findings;
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.index < b.index; });
  std::vector<size_t> indices;
  for (const Finding& finding : findings) indices.push_back(finding.index);
  const std::vector<size_t> offsets = Word_offsets(script, indices);
  Line_cursor cursor{script};
  for (size_t i = 0; i < findings.size(); ++i) report += Place_note(path, cursor, offsets[i], findings[i].message);
  return findings.empty() ? 0 : 1;
}
