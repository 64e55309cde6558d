// The note under an error line: the failing statement found again in the
// script text, the word at fault and why. Only an error pays for it.
#include "startup/error_note.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "interp/operation.h"
#include "base/console.h"
#include "base/fail.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"
#include "check/check.h"
#include "check/near_miss.h"
#include "load/location.h"

namespace {

// How much of the statement's words, and of a word or a line, the note's
// first line shows.
constexpr size_t shown_statement = 60;
// Counted in code points, as is shown_statement; the marks and the "..." come on top of it.
constexpr size_t shown_word = 30;

// A text in marks, cut when long.
std::string Shown(std::string_view text, char mark = '`') {
  // Lengths are code points and not bytes, so a long word is cut between characters. A word of 31
  // code points keeps its first 30 inside the marks, with "..." after the closing one.
  const size_t length = Count_code_points(text);
  if (length <= shown_word) return Quoted(text, mark);
  return Quoted(text.substr(0, Offset_of_code_point(text, length, shown_word)), mark) + "...";
}

// A word is a variable when it has a slot in the run's state; Shape_at calls this to tell
// variables from other words.
bool Names_variable(uint32_t word_id) { return Variable_slot(word_id) != no_slot; }

std::string_view Text_at(size_t i) { return Word_bytes(file_words[i]); }

// The statement's words joined by spaces, cut when long.
std::string Statement_text(const Statement_shape& shape) {
  std::string text;
  for (size_t k = 0; k < shape.word_count; ++k) {
    if (!text.empty()) text.push_back(' ');
    text.append(Text_at(shape.words[k]));
  }
  if (Count_code_points(text) <= shown_statement) return text;
  text.resize(Offset_of_code_point(text, Count_code_points(text), shown_statement));
  return text + "...";
}

// "; did you mean `NAME`?" for the declared name nearest to the word, or
// nothing when none is within two edits.
std::string Suggestion(std::string_view word) {
  // Ids below keyword_count are skipped, so a keyword is never suggested, and words without a slot
  // are passed over.
  std::vector<std::string_view> names;
  for (uint32_t id = keyword_count; id < word_dictionary.infos.size(); ++id)
    if (Variable_slot(id) != no_slot) names.push_back(Word_bytes(word_dictionary, word_dictionary.infos[id]));
  const std::string_view nearest = Nearest_word(word, names);
  if (nearest.empty()) return {};
  return "; did you mean " + Shown(nearest) + "?";
}

// The text a variable holds, when it holds one.
bool Held_text(int32_t slot, std::string_view& text) {
  // The slot must not be no_slot, as it is used as an index unchecked. When the variable holds
  // neither a word nor a text, the result is false and text stays as it was.
  const Value& v = memory.values[static_cast<size_t>(slot)];
  if (v.kind == Value_kind::word) text = Word_bytes(word_dictionary, word_dictionary.infos[Word_of(v)]);
  else if (v.kind == Value_kind::text) text = Text_bytes(Cell_of(v).text);
  else return false;
  return true;
}

// A right operand's count when it is a known small integer.
bool Small_count(const Word& word, int64_t& n) {
  // A word without a slot is judged by its own dictionary entry, a variable by the value it holds
  // now. On false n is untouched, and Operation_cause falls back to wording without numbers.
  const int32_t slot = Variable_slot(word.id);
  if (slot == no_slot) {
    if (!Is_small_integer(Info(word))) return false;
    n = Small_value(Info(word));
    return true;
  }
  const Value& v = memory.values[static_cast<size_t>(slot)];
  if (v.kind != Value_kind::small) return false;
  n = Small_of(v);
  return true;
}

// The article is part of the text, so that it fits straight into "does not take an int".
std::string_view Type_text(Type_name type) {
  switch (type) {
    case Type_name::int_type: return "an int";
    case Type_name::str_type: return "a str";
    case Type_name::arr_type: return "an arr";
  }
  return "";
}

// Which word is at fault and why, from the error line and the run state
// as the failing statement left it.
struct Cause {
  // An index into file_words, not into the statement's own words: Word_offsets looks it up in the
  // script.
  size_t word;
  // Empty when no cause is known; the note then gives the place and the statement alone.
  std::string why;
};

// The operands of an operation whose words are all there.
struct Operands {
  size_t p;
  std::string_view op;
  Word left, right;
};
Operands Operands_of(const Statement_shape& shape) {
  return {shape.position, Text_at(shape.position), file_words[Left_word_of(shape)], file_words[Right_word_of(shape)]};
}

Cause Not_an_integer_cause(const Statement_shape& shape) {
  const Operands o = Operands_of(shape);
  const std::string_view text = Fault_text();
  const int32_t slot = Variable_slot(o.left.id);
  std::string_view held;
  const bool on_left = slot != no_slot && memory.types[static_cast<size_t>(slot)] == Type_name::int_type &&
                       Held_text(slot, held) && held == text;
  const size_t at = on_left ? Left_word_of(shape) : Right_word_of(shape);
  return {at, Shown(Text_at(at)) + " is an int whose value, " + Shown(text, '"') + ", is not an integer"};
}

Cause Too_short_cause(const Statement_shape& shape) {
  const Operands o = Operands_of(shape);
  std::string_view held;
  int64_t n = 0;
  const int32_t slot = Variable_slot(o.left.id);
  if (slot == no_slot || !Held_text(slot, held) || !Small_count(o.right, n))
    return {Left_word_of(shape), "the text is no longer than the count"};
  const size_t k = Count_code_points(held);
  return {Left_word_of(shape), Shown(Word_bytes(o.left)) + " holds " + std::to_string(k) +
                                   (k == 1 ? " character" : " characters") + "; / " + std::to_string(n) +
                                   " needs at least " + std::to_string(n + 1)};
}

Cause Refused_types_cause(const Statement_shape& shape) {
  const Operands o = Operands_of(shape);
  return {o.p, Shown(o.op) + " does not take " + std::string(Type_text(Define_type(o.left))) + " (" +
                   Shown(Word_bytes(o.left)) + ") on its left and " + std::string(Type_text(Define_type(o.right))) +
                   " (" + Shown(Word_bytes(o.right)) + ") on its right"};
}

Cause Print_cause(const Statement_shape& shape) {
  const size_t p = shape.position;
  if (!shape.complete) return {p, "`owo` is the last word: it has nothing to print"};
  const std::string_view word = Text_at(p + 1);
  std::string why = Shown(word) + " is neither a variable nor a parenthesised word";
  if (word.starts_with("(") && !word.ends_with(")"))
    why += " (a parenthesised word holds no white space: write `_` for a space)";
  return {p + 1, why + Suggestion(word)};
}

// The word at fault and why, by the fault's code.
Cause Cause_of(const Statement_shape& shape, Fault_code code) {
  const size_t p = shape.position;
  // An operator that is the last word fails before its operands matter.
  if (shape.kind == Statement_kind::operation && !shape.complete)
    return {p, Shown(Text_at(p)) + " is the last word: it needs a word on its right"};
  switch (code) {
    case Fault_code::nothing_to_print: return Print_cause(shape);
    case Fault_code::read_not_integer:
      return {p + 1, "the line read, " + Shown(Fault_text(), '"') + ", is not an integer, and " +
                         Shown(Text_at(p + 1)) + " is an int"};
    case Fault_code::no_input: return {p, "standard input ended before the line that this `uwu` reads"};
    case Fault_code::no_open_glorp: return {p, "no `_Glorp_` is open: each one before is closed"};
    case Fault_code::wow: return {p, "`_wow_` always ends the run"};
    case Fault_code::missing_value:
      return {p, Shown(Text_at(p)) + " needs a name, `=` and a value: the script ends first"};
    case Fault_code::not_a_variable: {
      const Operands o = Operands_of(shape);
      return {Left_word_of(shape), Shown(Word_bytes(o.left)) + " is not a variable, so " + Shown(o.op) +
                                       " has nowhere to store its result" + Suggestion(Word_bytes(o.left))};
    }
    case Fault_code::not_an_integer: return Not_an_integer_cause(shape);
    case Fault_code::too_short: return Too_short_cause(shape);
    case Fault_code::division_by_zero:
      return {Right_word_of(shape), Shown(Word_bytes(file_words[Right_word_of(shape)])) + " counts as 0"};
    case Fault_code::refused_types:
    case Fault_code::killer_bee: return Refused_types_cause(shape);
    // Faults whose line says all there is: the statement is shown.
    case Fault_code::missing_right_operand:
    case Fault_code::result_too_large:
    case Fault_code::number_too_large:
    case Fault_code::not_enough_memory:
    case Fault_code::input_too_long:
    case Fault_code::input_failed:
    case Fault_code::input_not_utf8:
    case Fault_code::too_many_glorps:
    case Fault_code::too_many_qos:
    case Fault_code::output_failed:
    case Fault_code::no_path:
    case Fault_code::path_too_long:
    case Fault_code::unreadable_script:
    case Fault_code::script_not_utf8: break;
  }
  return {p, {}};
}

// The note, or nothing where it has no statement to show.
void Write_note(std::string_view path, std::string_view script, bool from_words) {
  const uint32_t record = Last_fault_record();
  if (record == no_fault_record || record >= statements.count) return;
  const size_t position = statements.records[record].position;
  if (position >= file_words.size()) return;
  const Statement_shape shape = Shape_at(file_words, word_dictionary, position, Names_variable);
  const Cause cause = Cause_of(shape, Last_fault_code());
  const std::vector<size_t> offsets = Word_offsets(script, {cause.word});
  if (offsets.empty()) return;
  std::string message = "in " + Quoted(Statement_text(shape));
  if (!cause.why.empty()) message += ": " + cause.why;
  Line_cursor cursor{script};
  std::string note = Place_note(path, cursor, offsets[0], message, Terminal_columns(2));
  if (Check_finds_error(file_words, word_dictionary, shape.position, Last_error_line()))
    note += from_words ? "(glorp --check -e with the same words finds this error before a run)\n"
                       : "(glorp --check finds this error before a run)\n";
  // Whole, also on a terminal that does not block.
  Write_all(2, note);
}

}  // namespace

void Note_error_place(std::string_view path, std::string_view script, bool from_words) {
  if (console.output_failed || !isatty(2)) return;
  // The error line first, then the note under it.
  if (!Flush_output(console)) return;
  // The note is worth less than the line: where memory is short it is
  // given up, shorter or whole, without a word.
  Quiet_failures(true);
  try {
    Write_note(path, script, from_words);
  } catch (...) {
  }
  Quiet_failures(false);
}
