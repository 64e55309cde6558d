// The lines of a traced run (their form: interp/trace.h), handed to the
// console's error lines as each ends (base/console.h), so that a signal
// loses none that is finished. Only a traced run pays for them: the plain
// run's loop has no call here.
#include "interp/trace.h"

#include <string>
#include <vector>

#include "arith/fraction.h"
#include "base/fail.h"
#include "base/shown_text.h"
#include "base/utf8.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"

// Turns each statement of a traced run into one line of text, gathered in a shared buffer and
// written to standard error in blocks. Trace_before lists the words passed over since the last
// statement and keeps the shape of the one about to run; Trace_after then reads the variables and
// the repeat stacks to tell what it did. The two must therefore be called in that order around the
// same statement. The position where the run is expected to go on links one statement to the next.
// The buffer is written out before a read, when it grows past 64 KiB, after an error and at the
// end.
bool trace_run = false;

namespace {

struct Trace_state {
  size_t expected = 0;        // where the run goes on after the last statement
  Statement_shape shape;      // of the statement under way
  bool second_pass = false;   // a "_Qo_" that is passed over
  std::string line_read;
  std::string out;            // the line under way
} trace;

// Ends the line under way and hands it on.
void End_line() {
  trace.out.push_back('\n');
  Write_error_lines(console, trace.out);
  trace.out.clear();
}

void Append_place(size_t position) {
  if (position >= word_places.size()) {
    trace.out += "end";
    return;
  }
  trace.out += std::to_string(word_places[position].line) + ':' + std::to_string(word_places[position].column);
}

// Text as a terminal may show it (base/shown_text.h); a quoted one with
// '"' and '\\' escaped first.
void Append_safe(std::string_view text, bool quoted) {
  if (!quoted) return Append_shown_text(trace.out, text);
  std::string escaped;
  for (const char c : text) {
    if (c == '"' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  Append_shown_text(trace.out, escaped);
}

void Append_quoted(std::string_view text) {
  trace.out.push_back('"');
  Append_safe(text, true);
  trace.out.push_back('"');
}

// A text value is shown whole up to this many characters. A longer one
// shows its first characters, then "..." and its length: a text can grow
// by a character a statement, in place, and a trace that showed it whole
// each time would grow with the square of the run.
constexpr size_t shown_text_characters = 64;

void Append_text_value(const Text& text) {
  const std::string_view bytes = Text_bytes(text);
  if (text.length <= shown_text_characters) return Append_quoted(bytes);
  const char* p = bytes.data();
  for (size_t i = 0; i < shown_text_characters; ++i) {
    if (static_cast<unsigned char>(*p) < 0x80) ++p;
    else Decode_code_point(p);
  }
  Append_quoted(std::string_view(bytes.data(), static_cast<size_t>(p - bytes.data())));
  trace.out += "... (" + std::to_string(text.length) + " characters)";
}

void Append_value(const Value& v) {
  switch (v.kind) {
    case Value_kind::small: trace.out += std::to_string(Small_of(v)); break;
    case Value_kind::fraction: Append_fraction(trace.out, Fraction_of(v)); break;
    case Value_kind::big: trace.out += Big_integer_digits(Big_of(v)); break;
    case Value_kind::word:
    case Value_kind::number_word: Append_quoted(Word_bytes(word_dictionary, word_dictionary.infos[Word_of(v)])); break;
    case Value_kind::text: Append_text_value(Cell_of(v).text); break;
  }
}

// "NAME = VALUE (TYPE)" for the variable named by the word at position.
void Append_store(size_t position) {
  const Word word = file_words[position];
  // The word must name a variable by now, as the slot is used as an index without a test.
  const int32_t slot = Variable_slot(word.id);
  Append_safe(Word_bytes(word), false);
  trace.out += " = ";
  Append_value(memory.values[static_cast<size_t>(slot)]);
  switch (memory.types[static_cast<size_t>(slot)]) {
    case Type_name::int_type: trace.out += " (int)"; break;
    case Type_name::str_type: trace.out += " (str)"; break;
    case Type_name::arr_type: trace.out += " (arr)"; break;
  }
}

// The depths of the two stacks: what changed in them is the statement's
// own place, which the line shows already.
void Append_stacks() {
  trace.out += "loops " + std::to_string(loops.size()) + " ignors " + std::to_string(ignors.size());
}

// "LINE:COL<TAB>WORDS<TAB>" of the statement under way.
void Start_line() {
  const Statement_shape& shape = trace.shape;
  // An operation's record lies at its operator, but its line starts at the left operand: for "x +
  // 1" the place is that of x.
  Append_place(shape.word_count > 0 ? shape.words[0] : shape.position);
  trace.out.push_back('\t');
  for (size_t k = 0; k < shape.word_count; ++k) {
    if (k > 0) trace.out.push_back(' ');
    Append_safe(Word_bytes(file_words[shape.words[k]]), false);
  }
  trace.out.push_back('\t');
}

// A line for each word from where the run went on to position, each
// listed once.
void Passed_over_to(size_t position) {
  for (size_t p = trace.expected; p < position && p < file_words.size(); ++p) {
    Append_place(p);
    trace.out.push_back('\t');
    Append_safe(Word_bytes(file_words[p]), false);
    trace.out += "\tpassed over";
    End_line();
  }
  if (position > trace.expected) trace.expected = position;
}

bool Names_variable(uint32_t word_id) { return Variable_slot(word_id) != no_slot; }

}  // namespace

void Trace_line_read(std::string_view line) { trace.line_read.assign(line); }

void Trace_before(const Statement& s) {
  Passed_over_to(s.position);
  trace.shape = Shape_at(file_words, word_dictionary, s.position, Names_variable);
  trace.second_pass = s.handler == Handler::repeat_end && !ignors.empty() && ignors.back() == s.position;
  // A read waits for its line: what came before shows first.
  if (Is_read(s.handler))
    Flush_error_lines(console);
}

void Trace_after(const Statement& s) {
  const Statement_shape& shape = trace.shape;
  Start_line();
  trace.expected = shape.end;
  switch (s.handler) {
    case Handler::declare: Append_store(s.position + 1); break;
    case Handler::print_text:
    case Handler::print_variable: trace.out += "printed"; break;
    case Handler::read_pause:
    case Handler::read_raw:
    case Handler::read_prompt: {
      trace.out += "read ";
      Append_quoted(trace.line_read);
      trace.out += "; ";
      const bool dropped = s.handler == Handler::read_pause ||
                           (s.handler == Handler::read_prompt && memory.types[s.a] == Type_name::arr_type);
      if (dropped) trace.out += "dropped";
      else Append_store(s.position + 1);
      break;
    }
    case Handler::repeat_start:
      trace.out += "opened; ";
      Append_stacks();
      break;
    case Handler::repeat_end:
      if (trace.second_pass) {
        trace.out += "passed over (second pass); ";
      } else {
        trace.out += "back to ";
        Append_place(word_counter);
        trace.out += "; ";
        trace.expected = word_counter;
      }
      Append_stacks();
      break;
    case Handler::add_count:
    case Handler::subtract_count:
    case Handler::multiply_count:
    case Handler::divide_count:
    case Handler::append_word:
    case Handler::subtract_length:
    case Handler::add_variable:
    case Handler::subtract_variable:
    case Handler::multiply_variable:
    case Handler::operation: Append_store(Left_word_of(shape)); break;
    case Handler::stacked_start:
    case Handler::stacked_start_fold:
    case Handler::paired_start:
    case Handler::paired_start_fold:
    case Handler::paired_end:
    case Handler::paired_end_over:
    case Handler::paired_end_near:
    case Handler::paired_end_near_over:  // a traced run keeps its markers on the stacks
    case Handler::undecoded:
    case Handler::end:
    case Handler::print_none:
    case Handler::wow:
    case Handler::missing_operand: break;  // no statement, or one that ends the run
  }
  End_line();
}

void Trace_error(const Statement& s) {
  if (s.handler != Handler::end && s.position < file_words.size()) {
    Passed_over_to(s.position);
    trace.shape = Shape_at(file_words, word_dictionary, s.position, Names_variable);
    Start_line();
  }
  trace.out += "error: Error in ";
  trace.out += Last_error_line();
  End_line();
  Flush_error_lines(console);
}

void Trace_end() {
  Passed_over_to(file_words.size());
  Flush_error_lines(console);
}
