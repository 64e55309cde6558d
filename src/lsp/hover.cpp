// What a hover shows on each kind of word: a keyword's or operator's
// statement in one line, a variable's type, declaration and known value,
// and why a word that starts no statement is passed over.
#include "lsp/hover.h"

#include <algorithm>

#include "base/faults.h"

namespace {

// Composes the Markdown shown for one word. Hover_text picks the text by the word's role in the
// analysis: keywords and operators go to Statement_description, except "=", which it answers
// itself, variables go to Variable_text, and numbers and texts are answered in place. A word the
// run passes over leaves that switch and gets its findings as the reason, or else a stock
// sentence, with the narrower cases tested before the general one. The word index must lie within
// the analysis, which is only read here.
std::string Statement_description(Word_kind kind) {
  switch (kind) {
    case Word_kind::yan: return "`_yan_ NAME = VALUE` declares NAME an `int` variable holding the word VALUE";
    case Word_kind::shyan: return "`_shyan_ NAME = VALUE` declares NAME a `str` variable holding the word VALUE";
    case Word_kind::cheh: return "`_cheh_ NAME = VALUE` declares NAME an `arr` variable holding the word VALUE";
    case Word_kind::owo: return "`owo X` writes a line: the text inside X when X is parenthesised, else the variable X's value";
    case Word_kind::uwu:
      return "`uwu X (Prompt:)` reads a line into the variable X after the prompt; without a prompt word the prompt is "
             "`>>>`; before a word that is no variable it reads a line and drops it";
    case Word_kind::glorp: return "`_Glorp_` opens a stretch that runs twice, up to the `_Qo_` that closes it";
    case Word_kind::qo: return "`_Qo_` sends the run back behind the open `_Glorp_` once; the next time it is passed over";
    case Word_kind::wow:
      return "`_wow_` writes \"Error in " + Fault_line_text(Fault_code::wow, "_wow_") + "\" and ends the run";
    case Word_kind::plus: return "`A + B` stores in the variable A the sum, or the text followed by B (or by B spaces)";
    case Word_kind::minus: return "`A - B` stores in the variable A the difference, or the text without its last B characters";
    case Word_kind::times: return "`A * B` stores in the variable A the product, or the text repeated B times";
    case Word_kind::divide: return "`A / B` stores in the variable A the quotient, or the text without its first B characters";
    case Word_kind::equals:
    case Word_kind::other: break;
  }
  return {};
}

// Takes the type from the declaration in force, but the line and the value from the first one. A
// declaration is four words counted from its position: keyword, name, "=" and value, so position +
// 1 is the name and position + 3 the value.
std::string Variable_text(const Analysis& a, const std::vector<size_t>& line_starts, size_t i) {
  const uint32_t id = a.words[i].id;
  if (a.first_declaration[id] == UINT32_MAX) return Shown_word(a.Text_at(i)) + ": a variable";
  // The type of the declaration in force: the last one before the word,
  // else (a word in a stretch that runs again) the first.
  const Declaration* in_force = &a.declarations[a.first_declaration[id]];
  // The last match wins, so this needs the declarations in text order. A name inside its own
  // declaration is already covered by it: with the keyword at word 4 the name is word 5, and 4 <
  // 5.
  for (const Declaration& declaration : a.declarations)
    if (declaration.name == id && declaration.position < i) in_force = &declaration;
  const Declaration& first = a.declarations[a.first_declaration[id]];
  const size_t offset = a.starts[first.position + 1];
  const size_t line = static_cast<size_t>(std::upper_bound(line_starts.begin(), line_starts.end(), offset) -
                                          line_starts.begin());
  std::string text = Shown_word(a.Text_at(i)) + ": an `" + std::string(Type_name_of(in_force->keyword)) +
                     "` variable, declared on line " + std::to_string(line);
  // Its value is known when nothing stores into it and each declaration
  // gives it the same word.
  bool known = !a.stored[id];
  // Two declarations "_yan_ a = 5" leave the value known; a second one with _shyan_, or with 6 as
  // its value, does not.
  for (const Declaration& declaration : a.declarations)
    if (declaration.name == id && (declaration.keyword != first.keyword ||
                                   a.words[declaration.position + 3].id != a.words[first.position + 3].id))
      known = false;
  if (known) text += "\n\nvalue: " + Shown_word(a.Text_at(first.position + 3));
  return text;
}

}  // namespace

std::string Hover_text(const Analysis& a, const std::vector<size_t>& line_starts, size_t i) {
  const std::string_view word = a.Text_at(i);
  const uint32_t id = a.words[i].id;
  switch (a.roles[i]) {
    case Word_role::keyword: return Statement_description(Kind_of(a.words[i]));
    case Word_role::operator_word:
      if (Kind_of(a.words[i]) == Word_kind::equals)
        return "`=` marks a declaration: `_yan_ NAME = VALUE` (two words after the keyword)";
      return Statement_description(Kind_of(a.words[i]));
    case Word_role::variable: return Variable_text(a, line_starts, i);
    case Word_role::number: return Shown_word(word) + ": an integer, taken as an `int` operand or stored as text";
    case Word_role::text:
      // The parentheses are cut off for the text: "(hi)" has 4 bytes, so the 2 bytes from index 1
      // are shown.
      if (Is_parenthesised(a.dictionary.infos[id]))
        return Shown_word(word) + ": a parenthesised word, the text " + Shown_word(word.substr(1, word.size() - 2));
      {
        const uint32_t length = Length_of(a.dictionary.infos[id]);
        return Shown_word(word) + ": a text of " + std::to_string(length) + (length == 1 ? " character" : " characters");
      }
    case Word_role::passed_over: break;
  }
  std::string why;
  for (const Lsp_finding& f : a.findings)
    if (f.word == i) why += (why.empty() ? "" : "\n\n") + f.message;
  if (!why.empty()) return why;
  const Word_info& info = a.dictionary.infos[id];
  const std::string passed = ", so the run passes over it: only a keyword or an operator starts a statement";
  // The bound is tested first, so that an id past the end of first_declaration is not looked up
  // there.
  if (id < a.first_declaration.size() && a.first_declaration[id] != UINT32_MAX)
    return Shown_word(word) + " is a variable's name standing alone" + passed;
  if (Kind_of(a.words[i]) == Word_kind::equals) return "`=` is no declaration's here" + passed;
  // "=" has been answered above, so this takes the remaining keywords and operators; an ordinary
  // word goes on to the tests below.
  if (Kind_of(a.words[i]) != Word_kind::other) return Shown_word(word) + " starts no statement here" + passed;
  if (Is_integer(info)) return Shown_word(word) + " is a number standing alone" + passed;
  if (Is_parenthesised(info))
    return Shown_word(word) + " is text only after `owo` or as the prompt of `uwu`; standing alone it starts no statement" +
           passed;
  return Shown_word(word) + " starts no statement" + passed;
}
