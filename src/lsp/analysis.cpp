// The text split and checked, the words' roles found by one pass in the
// order of the script, and the checker's findings sorted into kinds.
#include "lsp/analysis.h"

#include <algorithm>
#include <new>

#include "base/limits.h"
#include "base/utf8.h"
#include "interp/statement_shape.h"
#include "check/check.h"
#include "check/near_miss.h"
#include "load/cut.h"
#include "load/location.h"
#include "load/words.h"

// Binary search over the sorted starts: the word before the first start past the offset is the
// last one that begins at or before it. With words at bytes 0-2 and 4-6, offset 2 gives word 0
// because an end counts as inside, while offset 3 lies past that end and gives SIZE_MAX, as does
// an offset before the first word.
size_t Analysis::Word_at(size_t offset) const {
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  if (after == starts.begin()) return SIZE_MAX;
  const size_t i = static_cast<size_t>(after - starts.begin()) - 1;
  return offset <= End_of(i) ? i : SIZE_MAX;
}

// Whatever is neither yan nor shyan comes out as "arr", so callers must pass a declaration
// keyword.
std::string_view Type_name_of(Word_kind keyword) {
  return keyword == Word_kind::yan ? "int" : keyword == Word_kind::shyan ? "str" : "arr";
}

std::string Shown_word(std::string_view word) { return Quoted(word); }

bool Is_near_miss(std::string_view word, std::string_view meant) { return !Nearest_word(word, {&meant, 1}).empty(); }

namespace {

// The name of a finding's code, as editors show it. The kinds without a
// name of their own are "finding".
std::string_view Code_name(Finding_code code) {
  switch (code) {
    case Finding_code::run_ends: return "run-ends";
    case Finding_code::keyword_case: return "keyword-case";
    case Finding_code::byte_order_mark: return "byte-order-mark";
    case Finding_code::no_declaration: return "no-declaration";
    case Finding_code::near_keyword: return "near-keyword";
    case Finding_code::operator_in_word: return "operator-in-word";
    case Finding_code::declared_later: return "declared-later";
    case Finding_code::decimal_text: return "decimal-text";
    case Finding_code::never_runs: return "never-runs";
    case Finding_code::line_not_integer: return "line-not-integer";
    case Finding_code::read_changes: return "read-changes";
    case Finding_code::unclosed_repeat: return "unclosed-repeat";
    case Finding_code::check_stopped: return "check-stopped";
    case Finding_code::named_line_not_integer:
    case Finding_code::exact_values_budget:
    case Finding_code::size_not_followed:
    case Finding_code::read_divisor_zero:
    case Finding_code::read_text_too_short:
    case Finding_code::read_too_large: return "finding";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "finding";
}

// Roles in one pass: each statement takes its words as Run would the first
// time it reaches them, with the names declared before it as variables.
void Find_roles(Analysis& a) {
  const size_t count = a.words.size(), ids = a.dictionary.infos.size();
  // Every word starts as passed_over, so the pass below writes only the words a statement takes.
  a.roles.assign(count, Word_role::passed_over);
  a.declaration_count.assign(ids, 0);
  a.first_declaration.assign(ids, UINT32_MAX);
  a.stored.assign(ids, false);
  // Holds only the names declared so far in the pass, whereas declaration_count and
  // first_declaration end up describing the whole script. A name used before its declaration is
  // therefore not a variable there.
  std::vector<bool> declared(ids, false);
  const auto Is_var = [&](uint32_t id) { return static_cast<bool>(declared[id]); };
  const auto Operand_role = [&](size_t i) {
    const Word_info& info = a.dictionary.infos[a.words[i].id];
    // Tested before the word's form, so a declared name is a variable even if it would also pass
    // as an integer.
    if (declared[a.words[i].id]) return Word_role::variable;
    return Is_integer(info) ? Word_role::number : Word_role::text;
  };
  size_t p = 0;
  while (p < count) {
    if (Is_other_word(a.words[p]) || !Starts_statement(a.words, p)) {
      ++p;
      continue;
    }
    const Statement_shape shape = Shape_at(a.words, a.dictionary, p, Is_var);
    switch (shape.kind) {
      case Statement_kind::declaration:
        a.roles[p] = Word_role::keyword;
        // An incomplete declaration marks its keyword alone and declares nothing. A complete one
        // spans four words from p: keyword, name, "=" and value.
        if (shape.complete) {
          const uint32_t id = a.words[p + 1].id;
          a.roles[p + 1] = Word_role::variable;
          a.roles[p + 2] = Word_role::operator_word;
          // The value is judged by its form alone: a word that names a declared variable is still
          // text here.
          a.roles[p + 3] = Is_integer(a.dictionary.infos[a.words[p + 3].id]) ? Word_role::number : Word_role::text;
          declared[id] = true;
          // The size is read before the push below, so it is the index the new entry gets. A name
          // declared third and again fifth keeps 2 here, with a count of 2.
          if (a.first_declaration[id] == UINT32_MAX) a.first_declaration[id] = static_cast<uint32_t>(a.declarations.size());
          ++a.declaration_count[id];
          a.declarations.push_back({p, id, Kind_of(a.words[p])});
        }
        break;
      case Statement_kind::print:
        a.roles[p] = Word_role::keyword;
        if (shape.complete) {
          const Word_info& info = a.dictionary.infos[a.words[p + 1].id];
          // The parentheses are tested first, so such a word is text without a look at the
          // declared names.
          a.roles[p + 1] = Is_parenthesised(info) ? Word_role::text : Operand_role(p + 1);
        }
        break;
      case Statement_kind::read:
        a.roles[p] = Word_role::keyword;
        if (shape.read != Read_form::pause) {
          a.roles[p + 1] = Word_role::variable;
          a.stored[a.words[p + 1].id] = true;
        }
        if (shape.read == Read_form::prompt) a.roles[p + 2] = Word_role::text;
        break;
      case Statement_kind::repeat_start:
      case Statement_kind::repeat_end:
      case Statement_kind::wow: a.roles[p] = Word_role::keyword; break;
      case Statement_kind::none: break;
      case Statement_kind::operation: {
        a.roles[p] = Word_role::operator_word;
        if (!shape.complete) break;
        // The left operand's place comes from the shape. The role written for it replaces the one
        // it had, be it passed_over or one an earlier statement gave.
        const size_t left = Left_word_of(shape);
        a.roles[left] = Operand_role(left);
        // Only a declared name counts as stored into; a number or text on the left leaves the
        // table alone.
        if (declared[a.words[left].id]) a.stored[a.words[left].id] = true;
        a.roles[p + 1] = Operand_role(p + 1);
        break;
      }
    }
    // Moves on by at least one word, so the loop ends even when a shape's end is not past p: at p
    // = 7, an end of 7 gives 8 and an end of 11 gives 11.
    p = std::max(shape.end, p + 1);
  }
}

}  // namespace

std::unique_ptr<Analysis> Analyse(std::string text) {
  auto a = std::make_unique<Analysis>();
  // The text takes its final place before it is split, because the dictionary's entries point into
  // it.
  a->text = std::move(text);
  // Split_words expects valid UTF-8, so this check has to come before it.
  if (!Is_valid_utf8(a->text)) {
    a->problem = "the text is not UTF-8";
    return a;
  }
  // Within this limit offsets fit in 31 bits, so the narrowing of the starts to uint32_t below
  // loses nothing.
  if (a->text.size() > max_script_bytes) {
    a->problem = "the text is longer than a script may be";
    return a;
  }
  try {
    Split_words(a->text, a->words, a->dictionary);
    a->starts.reserve(a->words.size());
    // Cuts the same text a second time, in order, so that starts[i] belongs to words[i]; Word_at
    // and End_of rely on that pairing.
    For_each_word(a->text, [&](const char* start, const char*) {
      a->starts.push_back(static_cast<uint32_t>(start - a->text.data()));
    });
    Find_roles(*a);
    // A first line "#!..." is for the system: none of its words is a finding.
    const std::string_view view = a->text;
    // The count of words on that line, so "#!a b" followed by a newline gives 2. Without a
    // newline, find returns npos and substr takes the whole text.
    const size_t first = view.starts_with("#!") ? Count_words(view.substr(0, view.find('\n'))) : 0;
    for (Finding& finding : Check_words(a->words, a->dictionary, first)) {
      // The reads an error holds on, and why, as the command line shows them.
      if (!finding.conditions.empty()) {
        // Three conditions read ", if the lines read at 1:5, 2:1 and 3:4 are integers": a comma
        // between places, "and" before the last.
        finding.message += finding.conditions.size() == 1 ? ", if the line read at " : ", if the lines read at ";
        for (size_t i = 0; i < finding.conditions.size(); ++i) {
          if (i > 0) finding.message += i + 1 == finding.conditions.size() ? " and " : ", ";
          Line_cursor cursor{a->text};
          const Place place = Place_of(cursor, a->starts[finding.conditions[i]]);
          finding.message += std::to_string(place.line) + ":" + std::to_string(place.column);
        }
        finding.message += finding.conditions.size() == 1 ? " is an integer" : " are integers";
      }
      if (!finding.why.empty()) finding.message += ": " + finding.why;
      a->findings.push_back({finding.index, finding.at_fault, finding.kind == Finding_kind::error,
                             std::move(finding.message), std::string(Code_name(finding.code)),
                             std::move(finding.suggestion)});
    }
  } catch (const std::bad_alloc&) {
    // A fresh Analysis drops the half-filled lists, so the caller sees no words, roles or
    // findings. The text is moved over rather than copied, which spares an allocation of its size
    // when memory is short.
    auto failed = std::make_unique<Analysis>();
    failed->text = std::move(a->text);
    failed->problem = "not enough memory to check the text";
    return failed;
  }
  return a;
}
