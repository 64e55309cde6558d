// The statement loop and the declaration, print, read and "_wow_"
// statements.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "arith/integer_rule.h"
#include "base/fail.h"
#include "base/limits.h"
#include "base/utf8.h"
#include "interp/fold.h"
#include "interp/operation.h"
#include "interp/output.h"
#include "interp/repeat.h"
#include "interp/run_state.h"
#include "interp/trace.h"

Word_list file_words;
Word_dictionary word_dictionary;
size_t word_counter = 0;
Memory memory;
std::vector<size_t> loops;
std::vector<size_t> ignors;
Statement_table statements;
bool run_under_way = false;

void Reset_run_state() {
  run_under_way = false;
  file_words.clear();
  word_dictionary = Word_dictionary{};
  Set_fixed_text_region({});
  word_counter = 0;
  Clear_memory(0);
  // The stacks' room is made to the bound of the script they serve: it
  // goes with them.
  loops = std::vector<size_t>();
  ignors = std::vector<size_t>();
  pairing = false;
  pairing_ignors_room = SIZE_MAX;
  Clear_statements(statements, 0);
}

// The statement that last called out to what may fail: the one whose
// fault ends the run. Null before the first.
const Statement* statement_under_way = nullptr;

std::string_view Statement_under_way() {
  if (!run_under_way || !statement_under_way) return "file";
  return Word_bytes(file_words[statement_under_way->position]);
}

namespace {

// A failure that cannot wait for the run to unwind names it too.
const bool failures_named = (Name_failures_by(Statement_under_way), true);

// The record of the statement that a traced run is at.
uint32_t traced_record = 0;

std::string_view Bytes_of(uint32_t word_id) { return Word_bytes(word_dictionary, word_dictionary.infos[word_id]); }

// The text inside a parenthesised word's parentheses.
std::string_view Inner_text(uint32_t word_id) {
  const std::string_view text = Bytes_of(word_id);
  return {text.data() + 1, text.size() - 2};
}

// Prompts, reads a line and checks it; the end of input ends the run. The
// line is a view that holds until the next read.
std::string_view Read_line(std::string_view prompt) {
  std::string_view line;
  switch (Prompt_and_read(console, prompt, line, max_text_bytes)) {
    case Read_result::ended: Fail(Fault_code::no_input);
    case Read_result::too_long: Fail(Fault_code::input_too_long);
    case Read_result::failed: Fail(Fault_code::input_failed, Keyword_text(Word_kind::uwu), Read_failure(console));
    case Read_result::line: break;
  }
  if (!Is_valid_utf8(line)) Fail(Fault_code::input_not_utf8);
  if (trace_run) [[unlikely]] Trace_line_read(line);
  return line;
}

// A read into the variable at slot without a prompt word: the line as
// text, whatever the type name.
void Read_raw(uint32_t slot) { Store_text(memory.values[slot], Text_from_bytes(Read_line(">>>"))); }

// A read into the variable at slot after the parenthesised word prompt.
void Read_prompted(uint32_t slot, uint32_t prompt) {
  const std::string_view line = Read_line(Inner_text(prompt));
  switch (memory.types[slot]) {
    case Type_name::str_type: Store_text(memory.values[slot], Text_from_bytes(line)); break;
    case Type_name::int_type: {
      Integer_reading reading;
      if (!Integer_reading_of(line, reading)) {
        Fail(Fault_code::read_not_integer, {}, line);  // the line, for the note
      }
      Integer value;
      if (const Fault fault = Read_number(reading, value); !fault.ok) Fail(fault.code, Keyword_text(Word_kind::uwu));
      memory.values[slot] = Integer_value(std::move(value));
      break;
    }
    case Type_name::arr_type: break;  // the line is dropped
  }
}

// The error of a statement whose words run past the last one.
[[noreturn]] void Missing_operand(size_t p) {
  const Word word = file_words[p];
  Fail(Is_operator(Kind_of(word)) ? Fault_code::missing_right_operand : Fault_code::missing_value, Word_bytes(word));
}

// The operator at position p between its left word (the last word of the
// script for an operator that comes first) and its right one.
void General_operation(size_t p) {
  const Word* const words = file_words.data();
  Operation(words[p == 0 ? file_words.size() - 1 : p - 1], words[p + 1], words[p]);
}

// A declaration's value: the value word's text, with its value beside
// it for an int variable when it reads as a 32-bit integer.
[[gnu::always_inline]] inline Value Declared_value(Type_name type, uint32_t word_id) {
  const Word_info& info = word_dictionary.infos[word_id];
  if (type == Type_name::int_type && Is_small_integer(info) && Small_value(info) == static_cast<int32_t>(Small_value(info)))
    return Number_word_value(word_id, static_cast<int32_t>(Small_value(info)));
  return Word_value(word_id);
}

// A str value's bytes and length: its word's or its text's.
struct Text_view {
  std::string_view bytes;
  uint64_t length;
};
inline Text_view Text_view_of(const Value& v) {
  if (Holds_word(v)) {
    const Word_info& info = word_dictionary.infos[Word_of(v)];
    return {Word_bytes(word_dictionary, info), Length_of(info)};
  }
  const Text& text = Cell_of(v).text;
  return {Text_bytes(text), text.length};
}

// a OP b into v when v holds a small integer and the result fits.
template <Operator op>
[[gnu::always_inline]] inline bool Small_update(Value& v, int64_t b) {
  static_assert(op != Operator::divide, "a quotient is a fraction");
  int64_t r;
  if (v.kind != Value_kind::small || !Small_result(op, Small_of(v), b, r)) return false;
  v.bits = static_cast<uint64_t>(r);
  return true;
}

// The crosscheck build runs each operation twice: the operator's meaning
// on the operands as looked up (Evaluate_operation, into a value of its
// own) before the handler, and the handler itself; the process aborts
// where they differ. Memory refused to the meaning's copy is no
// difference: the handler may work in place where the copy cannot.
#if GLORP_CROSSCHECK
struct Crosscheck {
  bool pending = false;
  uint32_t slot = 0;
  size_t position = 0;
  Fault fault;
  Value expected;
};
Crosscheck crosscheck;

// Whether two values are the same integer, fraction or text.
bool Same_value(const Value& got, const Value& want) {
  const auto Is_number = [](const Value& v) { return v.kind == Value_kind::small || v.kind == Value_kind::big; };
  if (Is_number(got) || Is_number(want)) {
    if (!Is_number(got) || !Is_number(want)) return false;
    return Integer_sign(Integer_subtract(Integer_of(got), Integer_of(want))) == 0;
  }
  if (got.kind == Value_kind::fraction || want.kind == Value_kind::fraction)
    return got.kind == want.kind && got.bits == want.bits;
  const auto Bytes = [](const Value& v) {
    return Holds_word(v) ? Bytes_of(Word_of(v)) : Text_bytes(Cell_of(v).text);
  };
  return Bytes(got) == Bytes(want);
}

[[noreturn]] void Crosscheck_failed(const char* what) {
  std::fprintf(stderr, "glorp: crosscheck: %s at word %zu\n", what, crosscheck.position + 1);
  std::abort();
}

void Crosscheck_before(const Statement& s) {
  const size_t p = s.position;
  const Word* const words = file_words.data();
  crosscheck.pending = true;
  crosscheck.slot = s.a;
  crosscheck.position = p;
  crosscheck.expected = Value{};
  crosscheck.fault = Evaluate_operation(words[p == 0 ? file_words.size() - 1 : p - 1], words[p + 1],
                                        Operator_of(Kind_of(words[p])), crosscheck.expected);
}

void Crosscheck_after() {
  if (!crosscheck.pending) return;
  crosscheck.pending = false;
  if (!crosscheck.fault.ok) {
    if (crosscheck.fault.code == Fault_code::not_enough_memory) return;
    Crosscheck_failed("the handler went on where the operator's meaning is a fault");
  }
  if (!Same_value(memory.values[crosscheck.slot], crosscheck.expected))
    Crosscheck_failed("the handler's result differs from the operator's meaning");
}
#define Crosscheck_operation() Crosscheck_before(*s)
#define Crosscheck_done() Crosscheck_after()
#else
#define Crosscheck_operation()
#define Crosscheck_done()
#endif

// The loop over the records, one entry a handler: threaded where the
// compiler takes the address of a label (unless the build asks for the
// switch), one switch elsewhere. Either way an entry ends by going to the
// next record's entry itself.
#if defined(__GNUC__) && !defined(GLORP_SWITCH_DISPATCH)
#define GLORP_THREADED 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // labels as values
#else
#define GLORP_THREADED 0
#endif


template <bool traced>
void Run_statements() {
#if GLORP_THREADED
#define GLORP_ENTRY(name) &&entry_##name,
  static void* const entries[] = {GLORP_HANDLERS(GLORP_ENTRY)};
#undef GLORP_ENTRY
  static_assert(sizeof(entries) / sizeof(entries[0]) == static_cast<size_t>(Handler::operation) + 1);
#define Case(name) entry_##name:
#define Jump() goto*(s->entry)
  // A paired "_Qo_"'s pass is its entry alone: nothing else reads it.
#define Set_pass(record, name) ((record).entry = &&entry_##name)
#else
#define Case(name) case Handler::name:
#define Jump() goto dispatch
#define Set_pass(record, name) ((record).handler = Handler::name)
#endif
#define Dispatch()                         \
  do {                                     \
    if constexpr (traced) Arrive_traced(); \
    Jump();                                \
  } while (0)
  // The record under way, and the bases of the records and of the values,
  // in registers: reloaded only where they may move.
#if GLORP_THREADED
  statement_entries = entries;
  Set_handler(statements.records[0], Handler::end);
#endif
  Statement* base = statements.records.data();
  Statement* s = base + Record_from(0);
  Value* values = memory.values.data();
  uint32_t epoch = names_epoch;  // changed only by a declaration
  Value_kind number_kinds = Number_kinds();  // the same
  const auto Reload = [&](uint32_t i) {
    base = statements.records.data();
    s = base + i;
  };
  // A traced run decodes each statement it arrives at as the variables
  // now are, and is told of it before it runs.
  const auto Arrive_traced = [&] {
    if (s->handler == Handler::end) return;
    if (s->handler == Handler::undecoded || s->epoch != names_epoch) {
      const auto i = static_cast<uint32_t>(s - base);
      Decode(i);
      Reload(i);
    }
    traced_record = static_cast<uint32_t>(s - base);
    statement_under_way = s;
    Trace_before(*s);
  };
#define Next()                             \
  do {                                     \
    Crosscheck_done();                     \
    if constexpr (traced) Trace_after(*s); \
    if (s->adjacent) [[likely]]            \
      ++s;                                 \
    else                                   \
      s = base + s->next;                  \
    Dispatch();                            \
  } while (0)
  // A record that rests on a word naming no variable is made again once
  // a new name is declared.
#define Guard_names() \
  if (s->epoch != epoch) [[unlikely]] goto redecode

  // A statement that calls out to what may fail names itself first (one
  // store; the arithmetic done in place calls nothing), so that its fault
  // is told where it came from. A region that catches in this loop would
  // cost more on every statement.
#define Calls_out() statement_under_way = s
#if GLORP_THREADED
  Dispatch();
#else
  if constexpr (traced) Arrive_traced();
dispatch:
  switch (s->handler) {
#endif
  Case(undecoded) {
  redecode:
    const auto i = static_cast<uint32_t>(s - base);
    Calls_out();  // making records may be refused memory
    Decode(i);
    Reload(i);
    Calls_out();  // the records may have moved
    Jump();
  }
  Case(end) {
    word_counter = file_words.size();
    return;
  }
  Case(declare) {
    // A variable declared again is re-typed and overwritten in place,
    // which allocates nothing; a new one may move the values and changes
    // what rests on names.
    if (const int32_t slot = Variable_slot(s->a); slot != no_slot) [[likely]] {
      memory.types[static_cast<size_t>(slot)] = s->type;
      values[slot] = Declared_value(s->type, static_cast<uint32_t>(s->b));
      Next();
    }
    Calls_out();
    Declare_new(s->a, s->type, Declared_value(s->type, static_cast<uint32_t>(s->b)));
    values = memory.values.data();
    epoch = names_epoch;
    number_kinds = Number_kinds();
    Next();
  }
  Case(print_text) {
    Calls_out();
    Write_run_line(Inner_text(s->a));
    Next();
  }
  Case(print_variable) {
    Calls_out();
    Write_value_line(values[s->a]);
    Next();
  }
  Case(print_none) {
    Guard_names();
    Calls_out();
    Fail(Fault_code::nothing_to_print);
  }
  Case(read_pause) {
    Guard_names();
    Calls_out();
    Read_line(">>>");  // the line is dropped
    Next();
  }
  Case(read_raw) {
    Calls_out();
    Read_raw(s->a);
    Next();
  }
  Case(read_prompt) {
    Calls_out();
    Read_prompted(s->a, static_cast<uint32_t>(s->b));
    Next();
  }
  // A "_Glorp_" reached for the first time is paired with its "_Qo_" or
  // set on the stacks, then run in its new form; under the trace every
  // marker runs on the stacks. A stretch whose passes step alike may be
  // made at once by the fold; never under the trace, which shows every
  // statement. Reading the stretch may decode records, which may move
  // them.
#define Try_fold()                                      \
  do {                                                  \
    if (Fold_due(*s)) {                                 \
      const auto i = static_cast<uint32_t>(s - base);   \
      uint32_t after;                                   \
      bool folded;                                      \
      try {                                             \
        folded = Fold_stretch(i, after);                \
      } catch (const std::bad_alloc&) {                 \
        /* Memory refused to a fold begun to write. */  \
        Reload(i);                                      \
        Calls_out(); /* the records may have moved */   \
        throw;                                          \
      }                                                 \
      Reload(i);                                        \
      if (folded) {                                     \
        /* Output not written ends the run here. */     \
        if (console.output_failed) {                    \
          Calls_out();                                  \
          Check_run_output();                           \
        }                                               \
        Reload(after);                                  \
        Dispatch();                                     \
      }                                                 \
    }                                                   \
  } while (0)
  Case(repeat_start) {
    if constexpr (!traced) {
      const auto i = static_cast<uint32_t>(s - base);
      Settle_repeat_start(i, fold_stretches);
      Reload(i);
      Jump();
    }
    goto stacked_start;
  }
  Case(stacked_start_fold) {
    if constexpr (!traced) Try_fold();
    goto stacked_start;
  }
  Case(stacked_start) {
  stacked_start:
    if (loops.size() == loops.capacity()) [[unlikely]]
      Calls_out();  // making room may fail
    Repeat_start(s->position);
    Next();
  }
  Case(paired_start_fold) {
    if constexpr (!traced) {
      Try_fold();
      if (!pairing) goto stacked_start;  // reading the stretch ended pairing
    }
    Next();
  }
  // A paired pair's pass lives in its "_Qo_"'s entry: the first arrival
  // sends back behind the "_Glorp_" (past the paired "_Glorp_"s right
  // behind it, which do nothing) and the second passes over it.
  Case(paired_start) {
    Next();
  }
  Case(paired_end) {
    Set_pass(*s, paired_end_over);
    goto send_back;
  }
  Case(paired_end_near) {
    Set_pass(*s, paired_end_near_over);
  send_back:
    Write_marker_line();
    if (console.output_check) [[unlikely]] {
      Calls_out();
      Check_run_output();
    }
    s = reinterpret_cast<Statement*>(reinterpret_cast<char*>(base) + s->b);
    Dispatch();
  }
  Case(paired_end_over) {
    Set_pass(*s, paired_end);
    s = base + s->next;
    Dispatch();
  }
  Case(paired_end_near_over) {
    ++s;
    Set_pass(s[-1], paired_end_near);
    Dispatch();
  }
  Case(repeat_end) {
    // The second arrival passes over it; the first goes back behind the
    // latest open "_Glorp_", whose record leads there.
    if (!ignors.empty() && ignors.back() == s->position) {
      ignors.pop_back();
      Next();
    }
    s->a = 1;  // never to be paired: an entry of its own may stay on ignors
    if (loops.empty() || ignors.size() == ignors.capacity() || ignors.size() >= pairing_ignors_room) [[unlikely]] {
      Calls_out();
      if (loops.empty()) Fail(Fault_code::no_open_glorp);
      if (ignors.size() >= pairing_ignors_room) Stack_the_pairs();
    }
    const size_t glorp = Repeat_end(s->position);
    Write_marker_line();
    if (console.output_check) [[unlikely]] {
      Calls_out();
      Check_run_output();
    }
    if constexpr (traced) {
      word_counter = glorp + 1;
      Trace_after(*s);
    }
    s = base + base[statements.record_at[glorp]].next;
    Dispatch();
  }
#undef Try_fold
  Case(wow) {
    Calls_out();
    Fail(Fault_code::wow);
  }
  Case(missing_operand) {
    Calls_out();
    Missing_operand(s->position);
  }
  // An int on the left is updated when the result fits; a str's text,
  // when only its variable holds it, grows or is cut in its buffer.
  Case(add_count) {
    Guard_names();
    Crosscheck_operation();
    Value& v = values[s->a];
    if (Small_update<Operator::plus>(v, s->b)) [[likely]] Next();
    if (memory.types[s->a] == Type_name::str_type) {
      if (s->b <= 0) Next();  // no spaces to add
      const auto n = static_cast<uint64_t>(s->b);
      Calls_out();
      if (Grow_text(v, n, n, [&](char* at) { std::memset(at, ' ', n); })) Next();
    }
    goto general;
  }
  Case(subtract_count) {
    Guard_names();
    Crosscheck_operation();
    Value& v = values[s->a];
    if (Small_update<Operator::minus>(v, s->b)) [[likely]] Next();
    if (memory.types[s->a] == Type_name::str_type && (s->b < 0 || Cut_in_place(v, s->b))) Next();
    goto general;
  }
  Case(multiply_count) {
    Guard_names();
    Crosscheck_operation();
    if (Small_update<Operator::times>(values[s->a], s->b)) [[likely]] Next();
    goto general;
  }
  // A small integer's quotient is one division when it rounds exactly; a
  // text is cut at its front in its buffer.
  Case(divide_count) {
    Guard_names();
    Crosscheck_operation();
    Value& v = values[s->a];
    if (double q; v.kind == Value_kind::small && Small_quotient(Small_of(v), s->b, q)) [[likely]] {
      v.bits = std::bit_cast<uint64_t>(q);
      v.kind = Value_kind::fraction;
      Next();
    }
    if (memory.types[s->a] == Type_name::str_type && s->b >= 0 && Cut_front_in_place(v, s->b)) Next();
    goto general;
  }
  Case(append_word) {
    Guard_names();
    Crosscheck_operation();
    Value& v = values[s->a];
    const Word_info& info = word_dictionary.infos[static_cast<uint32_t>(s->b)];
    if (Small_update<Operator::plus>(v, Length_of(info))) Next();
    const std::string_view bytes = Word_bytes(word_dictionary, info);
    Calls_out();
    if (memory.types[s->a] == Type_name::str_type &&
        Grow_text(v, bytes.size(), Length_of(info), [&](char* at) { Copy_bytes(at, bytes.data(), bytes.size()); }))
      Next();
    goto general;
  }
  Case(subtract_length) {
    Guard_names();
    Crosscheck_operation();
    if (Small_update<Operator::minus>(values[s->a], s->b)) [[likely]] Next();
    goto general;
  }
  Case(add_variable) {
    Crosscheck_operation();
    int64_t b;
    Value& v = values[s->a];
    if (Small_variable_operand(values[s->b], s->b, b, number_kinds) && Small_update<Operator::plus>(v, b)) [[likely]] Next();
    if (memory.types[s->a] == Type_name::str_type && memory.types[s->b] == Type_name::str_type) {
      // The right text is read once room is made: it may be the left
      // one, whose buffer may move.
      const Value& right = values[s->b];
      Calls_out();
      const uint64_t size = Text_view_of(right).bytes.size(), length = Text_view_of(right).length;
      if (Grow_text(v, size, length, [&](char* at) {
            const std::string_view bytes = Text_view_of(right).bytes;
            Copy_bytes(at, bytes.data(), bytes.size());
          }))
        Next();
    }
    goto general;
  }
  Case(subtract_variable) {
    Crosscheck_operation();
    int64_t b;
    if (Small_variable_operand(values[s->b], s->b, b, number_kinds) && Small_update<Operator::minus>(values[s->a], b)) [[likely]]
      Next();
    goto general;
  }
  Case(multiply_variable) {
    Crosscheck_operation();
    int64_t b;
    if (Small_variable_operand(values[s->b], s->b, b, number_kinds) && Small_update<Operator::times>(values[s->a], b)) [[likely]]
      Next();
    goto general;
  }
  Case(operation) {
  general:
    Calls_out();
    General_operation(s->position);
    Next();
  }
#if !GLORP_THREADED
  }
#endif
#undef Case
#undef Dispatch
#undef Jump
#undef Next
#undef Guard_names
#undef Calls_out
#undef Set_pass
}

#if GLORP_THREADED
#pragma GCC diagnostic pop
#endif

// Runs the loop; a fault raised where the statement's name is not known
// (memory refused, output lost) is named by the statement under way.
template <bool traced>
void Run_named() {
  try {
    Run_statements<traced>();
  } catch (const std::bad_alloc&) {
    Fail(Fault_code::not_enough_memory, Statement_under_way());
  } catch (const Statement_fault& fault) {
    Fail(fault.code, Statement_under_way());
  }
}

}  // namespace

void Run() {
  struct Under_way {
    Under_way() {
      run_under_way = true;
      statement_under_way = nullptr;
    }
    ~Under_way() { run_under_way = false; }
  } under_way;
  try {
    Clear_statements(statements, file_words.size());
    Start_pairing(trace_run);
    Set_fixed_text_region(word_dictionary.text);
    if (!trace_run) return Run_named<false>();
    try {
      Run_named<true>();
      Trace_end();
    } catch (const Run_ended&) {
      Trace_error(statements.records[traced_record]);
      throw;
    }
  } catch (const Run_ended&) {
    // The fault is told the record it came from.
    Set_fault_record(statement_under_way ? static_cast<uint32_t>(statement_under_way - statements.records.data())
                                         : no_fault_record);
    throw;
  }
}
