// The statement loop and the declaration, print, read and "_wow_"
// statements.
#include <new>
#include <string>

#include "arith/integer_rule.h"
#include "arith/operation.h"
#include "base/fail.h"
#include "base/limits.h"
#include "base/utf8.h"
#include "interp/output.h"
#include "interp/repeat.h"
#include "interp/run_state.h"

Word_list file_words;
Word_dictionary word_dictionary;
size_t word_counter = 0;
Memory memory;
std::vector<size_t> loops;
std::vector<size_t> ignors;
bool run_under_way = false;

void Reset_run_state() {
  run_under_way = false;
  file_words.clear();
  word_dictionary = Word_dictionary{};
  fixed_texts = Fixed_texts{};
  word_counter = 0;
  Clear_memory(0);
  // The stacks' room is made to the bound of the script they serve: it
  // goes with them.
  loops = std::vector<size_t>();
  ignors = std::vector<size_t>();
}

namespace {

// The word at position p, or null when p is past the last word: a missing
// word counts as absent.
const Word* Word_at(size_t p) { return p < file_words.size() ? &file_words[p] : nullptr; }

bool Is_variable(const Word* w) { return w && Variable_slot(w->id) != no_slot; }

bool Is_parenthesised(const Word* w) { return w && Is_parenthesised(Info(*w)); }

// The text inside a parenthesised word's parentheses.
std::string_view Inner_text(const Word& w) {
  const std::string_view text = Word_bytes(w);
  return {text.data() + 1, text.size() - 2};
}

Type_name Declared_type(Word_kind keyword) {
  switch (keyword) {
    case Word_kind::yan: return Type_name::int_type;
    case Word_kind::shyan: return Type_name::str_type;
    default: return Type_name::arr_type;
  }
}

void Declaration() {
  const Word& keyword = file_words[word_counter];
  const Word* value = Word_at(word_counter + 3);
  if (!value) Fail(Word_bytes(keyword), "missing value");
  const Word& name = file_words[word_counter + 1];
  Declare(name.id, Declared_type(Kind_of(keyword)), Word_value(value->id));
  word_counter += 4;
}

void Print() {
  const Word* x = Word_at(word_counter + 1);
  if (Is_parenthesised(x)) {
    Write_run_line(Inner_text(*x));
  } else if (Is_variable(x)) {
    Write_value_line(memory.values[static_cast<size_t>(Variable_slot(x->id))]);
  } else {
    Fail("owo");
  }
  word_counter += 2;
}

// Prompts, reads a line and checks it; the end of input ends the run. The
// line is a view that holds until the next read.
std::string_view Read_line(std::string_view prompt) {
  std::string_view line;
  switch (Prompt_and_read(console, prompt, line, max_text_bytes)) {
    case Read_result::ended: Fail("uwu", "no input");
    case Read_result::too_long: Fail("uwu", "input is too long");
    case Read_result::failed: Fail("uwu", Read_failure(console));
    case Read_result::line: break;
  }
  if (!Is_valid_utf8(line)) Fail("uwu", "input is not UTF-8 text");
  return line;
}

void Read() {
  const Word* x = Word_at(word_counter + 1);
  const Word* prompt = Word_at(word_counter + 2);
  if (!Is_variable(x)) {
    Read_line(">>>");  // a pause: the line is dropped
    word_counter += 1;
    return;
  }
  const auto slot = static_cast<size_t>(Variable_slot(x->id));
  if (!Is_parenthesised(prompt)) {
    Store_text(memory.values[slot], Text_from_string(std::string(Read_line(">>>"))));
    word_counter += 2;
    return;
  }
  const std::string_view line = Read_line(Inner_text(*prompt));
  switch (memory.types[slot]) {
    case Type_name::str_type:
      Store_text(memory.values[slot], Text_from_string(std::string(line)));
      break;
    case Type_name::int_type: {
      Integer_reading reading;
      if (!Integer_reading_of(line, reading)) Fail("uwu", "man, you are in the mute");
      memory.values[slot] = Integer_value(Read_number(reading, "uwu"));
      break;
    }
    case Type_name::arr_type:
      break;  // the line is dropped
  }
  word_counter += 3;
}

// The operator at position p of the words (the position), between its
// left word (the last word of the script for an operator that comes
// first) and its right one, which the run then passes.
[[gnu::always_inline]] inline void Operator_statement(const Word* words, size_t word_count, size_t p) {
  if (p + 1 >= word_count) {
    word_counter = p;
    Fail(Word_bytes(words[p]), "missing right operand");
  }
  Operation(words[p == 0 ? word_count - 1 : p - 1], words[p + 1], words[p]);
}

}  // namespace

namespace {

void Run_statements() {
  // The position lives in a register while words are passed over, and in
  // word_counter while a statement runs. Below limit lies neither the end
  // nor the position to pass over once (the top of ignors, which only a
  // statement can change; one that an operator's right operand stepped
  // over waits until the run comes back to it).
  const Word* const words = file_words.data();
  const size_t word_count = file_words.size();
  size_t p = word_counter;
  size_t limit = 0;
  const auto Set_limit = [&] {
    limit = ignors.empty() || ignors.back() < p ? word_count : ignors.back();  // a position of a word
  };
  Set_limit();
  for (;;) {
    if (p >= limit) {
      if (p >= word_count) break;
      if (p == ignors.back()) {
        ignors.pop_back();
        ++p;
      }
      Set_limit();
      continue;
    }
    if (Is_other_word(words[p])) {
      // Passed over; when a statement's first word follows, as an operator
      // follows its left operand, that statement is taken at once.
      ++p;
      if (p >= limit || Is_other_word(words[p])) continue;
    }
    const Word word = words[p];
    if (Is_operator_word(word)) {
      // The commonest statement, tested before the others. It sets the
      // position itself, only where it may be named in an error line.
      Operator_statement(words, word_count, p);
      p += 2;
      continue;
    }
    word_counter = p;
    switch (static_cast<Word_kind>(word.id)) {  // a keyword's id is its kind
      case Word_kind::yan:
      case Word_kind::shyan:
      case Word_kind::cheh: {
        const Word* equals = Word_at(word_counter + 2);
        if (equals && Kind_of(*equals) == Word_kind::equals) Declaration();
        else ++word_counter;
        break;
      }
      case Word_kind::owo: Print(); break;
      case Word_kind::uwu: Read(); break;
      case Word_kind::glorp: Repeat_start(); break;
      case Word_kind::qo:
        // Back behind the "_Glorp_"; the "_Qo_" is now the next position
        // to pass over.
        Repeat_end();
        p = word_counter;
        limit = ignors.back();
        continue;
      case Word_kind::wow: Fail("_wow_", "go read docs u clown");
      case Word_kind::plus:
      case Word_kind::minus:
      case Word_kind::times:
      case Word_kind::divide:  // taken above
      case Word_kind::other:  // passed over above
      case Word_kind::equals: ++word_counter; break;
    }
    // Only a "_Qo_" changes ignors; a statement that steps over its top
    // makes the top wait, as the check above finds.
    p = word_counter;
  }
  word_counter = p;
}

}  // namespace

void Run() {
  struct Under_way {
    Under_way() { run_under_way = true; }
    ~Under_way() { run_under_way = false; }
  } under_way;
  fixed_texts = Fixed_texts{word_dictionary.text, {}};
  // An allocation that the budget refuses ends the statement under way
  // with its line.
  try {
    Run_statements();
  } catch (const std::bad_alloc&) {
    Fail(Statement_under_way(), "not enough memory");
  }
}
