// The note under an error line: the failing statement found again in the
// script text, the word at fault and why. Only an error pays for it.
#include "startup/error_note.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arith/operation.h"
#include "base/fail.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"
#include "load/location.h"
#include "startup/check.h"

namespace {

// How much of the statement's words, and of a word or a line, the note's
// first line shows.
constexpr size_t shown_statement = 60;
constexpr size_t shown_word = 30;

// A text in marks, cut when long.
std::string Shown(std::string_view text, char mark = '`') {
  const size_t length = Count_code_points(text);
  if (length <= shown_word) return Quoted(text, mark);
  return Quoted(text.substr(0, Offset_of_code_point(text, length, shown_word)), mark) + "...";
}

bool Names_variable(uint32_t word_id) { return Variable_slot(word_id) != no_slot; }

Statement_shape Shape_under_way() { return Shape_at(file_words, word_dictionary, word_counter, Names_variable); }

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
  std::vector<std::string_view> names;
  for (uint32_t id = keyword_count; id < word_dictionary.infos.size(); ++id)
    if (Variable_slot(id) != no_slot) names.push_back(Word_bytes(word_dictionary, word_dictionary.infos[id]));
  const std::string_view nearest = Nearest_word(word, names);
  if (nearest.empty()) return {};
  return "; did you mean " + Shown(nearest) + "?";
}

// The text a variable holds, when it holds one.
bool Held_text(int32_t slot, std::string_view& text) {
  const Value& v = memory.values[static_cast<size_t>(slot)];
  if (v.kind == Value_kind::word) text = Word_bytes(word_dictionary, word_dictionary.infos[Word_of(v)]);
  else if (v.kind == Value_kind::text) text = Text_bytes(Cell_of(v).text);
  else return false;
  return true;
}

// A right operand's count when it is a known small integer.
bool Small_count(const Word& word, int64_t& n) {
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
  size_t word;
  std::string why;
};

Cause Operation_cause(const Statement_shape& shape, std::string_view line) {
  const size_t p = shape.position;
  const std::string_view op = Text_at(p);
  if (!shape.complete) return {p, Shown(op) + " is the last word: it needs a word on its right"};
  const Word left = file_words[Left_word_of(shape)];
  const Word right = file_words[Right_word_of(shape)];
  const std::string_view detail = line.substr(std::min(line.size(), line.find(": ") == std::string_view::npos
                                                                        ? line.size()
                                                                        : line.find(": ") + 2));
  if (detail.ends_with(" is not a variable"))
    return {Left_word_of(shape), Shown(Word_bytes(left)) + " is not a variable, so " + Shown(op) +
                                     " has nowhere to store its result" + Suggestion(Word_bytes(left))};
  if (detail.ends_with(" is not an integer")) {
    const std::string_view text = detail.substr(0, detail.size() - std::string_view(" is not an integer").size());
    const int32_t slot = Variable_slot(left.id);
    std::string_view held;
    const bool on_left = slot != no_slot && memory.types[static_cast<size_t>(slot)] == Type_name::int_type &&
                         Held_text(slot, held) && held == text;
    const size_t at = on_left ? Left_word_of(shape) : Right_word_of(shape);
    return {at, Shown(Text_at(at)) + " is an int whose value, " + Shown(text, '"') + ", is not an integer"};
  }
  if (detail == "_shyan_ variable is too short") {
    std::string why;
    std::string_view held;
    int64_t n = 0;
    const int32_t slot = Variable_slot(left.id);
    if (slot != no_slot && Held_text(slot, held) && Small_count(right, n)) {
      const size_t k = Count_code_points(held);
      why = Shown(Word_bytes(left)) + " holds " + std::to_string(k) + (k == 1 ? " character" : " characters") +
            "; / " + std::to_string(n) + " needs at least " + std::to_string(n + 1);
    } else {
      why = "the text is no longer than the count";
    }
    return {Left_word_of(shape), why};
  }
  if (detail == "division by zero") return {Right_word_of(shape), Shown(Word_bytes(right)) + " counts as 0"};
  if (detail.empty()) {
    return {p, Shown(op) + " does not take " + std::string(Type_text(Define_type(left))) + " (" +
                   Shown(Word_bytes(left)) + ") on its left and " + std::string(Type_text(Define_type(right))) +
                   " (" + Shown(Word_bytes(right)) + ") on its right"};
  }
  return {p, {}};
}

Cause Cause_of(const Statement_shape& shape, std::string_view line) {
  const size_t p = shape.position;
  switch (shape.kind) {
    case Statement_kind::print:
      if (line != "owo") break;
      if (!shape.complete) return {p, "`owo` is the last word: it has nothing to print"};
      {
        const std::string_view word = Text_at(p + 1);
        std::string why = Shown(word) + " is neither a variable nor a parenthesised word";
        if (word.starts_with("(") && !word.ends_with(")"))
          why += " (a parenthesised word holds no white space: write `_` for a space)";
        return {p + 1, why + Suggestion(word)};
      }
    case Statement_kind::read:
      if (line == "uwu: man, you are in the mute")
        return {p + 1, "the line read, " + Shown(Fault_text(), '"') + ", is not an integer, and " +
                           Shown(Text_at(p + 1)) + " is an int"};
      if (line == "uwu: no input") return {p, "standard input ended before the line that this `uwu` reads"};
      break;
    case Statement_kind::repeat_end:
      if (line.ends_with("no _Glorp_ is open")) return {p, "no `_Glorp_` is open: each one before is closed"};
      break;
    case Statement_kind::wow: return {p, "`_wow_` always ends the run"};
    case Statement_kind::declaration:
      if (!shape.complete) return {p, Shown(Text_at(p)) + " needs a name, `=` and a value: the script ends first"};
      break;
    case Statement_kind::operation: return Operation_cause(shape, line);
    case Statement_kind::repeat_start: break;
  }
  return {p, {}};
}

}  // namespace

void Note_error_place(std::string_view path, std::string_view script, bool from_words) {
  if (console.output_failed || word_counter >= file_words.size() || !isatty(2)) return;
  // The error line first, then the note under it.
  if (!Flush_output(console)) return;
  const Statement_shape shape = Shape_under_way();
  const std::string_view line = Last_error_line();
  const Cause cause = Cause_of(shape, line);
  const std::vector<size_t> offsets = Word_offsets({cause.word});
  if (offsets.empty()) return;
  std::string message = "in " + Quoted(Statement_text(shape));
  if (!cause.why.empty()) message += ": " + cause.why;
  Line_cursor cursor{script};
  std::string note = Place_note(path, cursor, offsets[0], message, Terminal_columns(2));
  if (Check_finds_error(file_words, word_dictionary, shape.position, line))
    note += from_words ? "(glorp --check -e with the same words finds this error before a run)\n"
                       : "(glorp --check finds this error before a run)\n";
  std::fwrite(note.data(), 1, note.size(), stderr);
}
