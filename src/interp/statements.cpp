// Decoding statements into the records that the statement loop runs.
#include "interp/statements.h"

#include <algorithm>
#include <cstdint>

#include "interp/operation.h"
#include "interp/repeat.h"
#include "interp/run_state.h"
#include "interp/statement_shape.h"

// Run_statements points this at its own table of label addresses in a threaded build.
// Clear_statements may run before that, so the loop sets record 0's handler again once the table
// is known.
const void* const* statement_entries = nullptr;

void Clear_statements(Statement_table& table, size_t word_count) {
  // Room from the start for a record at each word of a script of up to
  // first_records words, so that pairing, which makes a stretch's records
  // only in the room there is, pairs every nest of such a script.
  table.records.resize(0);
  table.records.resize(std::max<size_t>(16, std::min<size_t>(word_count + 1, first_records)));
  table.records[0] = Statement{};
  Set_handler(table.records[0], Handler::end);
  table.records[0].position = static_cast<uint32_t>(word_count);
  table.count = 1;
  table.record_at.assign_zeros(word_count);
}

// Gives the record of the first statement at or after p, or 0 when none is left. A position met
// again gets its existing record, so each statement start has one record however often the run
// loops over it.
uint32_t Record_from(size_t p) {
  p = Next_statement_start(file_words, p);
  if (p >= file_words.size()) return 0;
  if (const uint32_t i = statements.record_at[p]) return i;
  // Growing may move the records: pointers and references into them must be taken again after a
  // call.
  if (statements.count == statements.records.size()) statements.records.resize(2 * statements.records.size());
  const uint32_t i = statements.count++;
  statements.records[i] = Statement{};
  // Only the position is known here. The words are looked up when the run arrives, so that
  // declarations made before then count.
  Set_handler(statements.records[i], Handler::undecoded);
  statements.records[i].position = static_cast<uint32_t>(p);
  statements.record_at[p] = i;
  return i;
}

namespace {

bool Names_variable(uint32_t word_id) { return Variable_slot(word_id) != no_slot; }

// The handler of an operation whose left word names a variable, by its
// operator and by the right word's type (Define_type) and form; the
// count, slot or word it needs into s.b.
Handler Operation_handler(Operator op, const Word& right, Statement& s) {
  enum { count, text, variable, other } form = other;
  const Word_info& info = Info(right);
  if (const int32_t slot = Variable_slot(right.id); slot != no_slot) {
    form = variable;
    s.b = slot;
  } else if (Define_type(right) == Type_name::str_type && Length_of(info) <= uint32_t{INT32_MAX}) {
    form = text;
    s.b = static_cast<int32_t>(right.id);
  } else if (Is_small_integer(info) && Small_value(info) == static_cast<int32_t>(Small_value(info))) {
    form = count;
    s.b = static_cast<int32_t>(Small_value(info));
  }
  if (form == other) return Handler::operation;
  switch (op) {
    case Operator::plus:
      if (form == count) return Handler::add_count;
      return form == text ? Handler::append_word : Handler::add_variable;
    case Operator::minus:
    case Operator::times: {
      const bool minus = op == Operator::minus;
      if (form == text) {
        // A count for an int: the text's length.
        s.b = static_cast<int32_t>(Length_of(info));
        return minus ? Handler::subtract_length : Handler::multiply_count;
      }
      if (form == count) return minus ? Handler::subtract_count : Handler::multiply_count;
      return minus ? Handler::subtract_variable : Handler::multiply_variable;
    }
    case Operator::divide: return form == count ? Handler::divide_count : Handler::operation;
  }
  return Handler::operation;
}

}  // namespace

void Decode(uint32_t i) {
  Statement s;
  s.position = statements.records[i].position;
  s.epoch = names_epoch;
  const size_t p = s.position;
  const Statement_shape shape = Shape_at(file_words, word_dictionary, p, Names_variable);
  const Word* const words = file_words.data();
  switch (shape.kind) {
    case Statement_kind::declaration:
      s.handler = shape.complete ? Handler::declare : Handler::missing_operand;
      s.type = Declared_type(Kind_of(words[p]));
      if (shape.complete) {
        s.a = words[p + 1].id;
        s.b = static_cast<int32_t>(words[p + 3].id);
      }
      break;
    case Statement_kind::print:
      if (!shape.complete) {
        s.handler = Handler::print_none;
      } else if (Is_parenthesised(Info(words[p + 1]))) {
        s.handler = Handler::print_text;
        s.a = words[p + 1].id;
      } else if (const int32_t slot = Variable_slot(words[p + 1].id); slot != no_slot) {
        s.handler = Handler::print_variable;
        s.a = static_cast<uint32_t>(slot);
      } else {
        s.handler = Handler::print_none;
      }
      break;
    case Statement_kind::read:
      switch (shape.read) {
        case Read_form::pause: s.handler = Handler::read_pause; break;
        case Read_form::raw: s.handler = Handler::read_raw; break;
        case Read_form::prompt:
          s.handler = Handler::read_prompt;
          s.b = static_cast<int32_t>(words[p + 2].id);
          break;
      }
      if (shape.read != Read_form::pause) s.a = static_cast<uint32_t>(Variable_slot(words[p + 1].id));
      break;
    case Statement_kind::repeat_start: s.handler = Handler::repeat_start; break;
    case Statement_kind::repeat_end: s.handler = Handler::repeat_end; break;
    case Statement_kind::wow: s.handler = Handler::wow; break;
    case Statement_kind::none: break;  // records are made only where a statement starts
    case Statement_kind::operation:
      if (!shape.complete) {
        s.handler = Handler::missing_operand;
      } else if (const int32_t left = Variable_slot(words[Left_word_of(shape)].id); left != no_slot) {
        s.a = static_cast<uint32_t>(left);
        s.handler = Operation_handler(Operator_of(Kind_of(words[p])), words[p + 1], s);
      } else {
        s.handler = Handler::operation;
      }
      break;
  }
  // The next record is made before this one is stored: making it may move
  // the records.
  Set_handler(s, s.handler);
  s.next = Record_from(shape.end);
  s.adjacent = s.next == i + 1;
  Statement& old = statements.records[i];
  s.links = old.links;
  if (old.handler != Handler::undecoded && old.next != 0) {
    // Made again: its old link goes, unless it was counted as one of many.
    Statement& was = statements.records[old.next];
    if (Links_to(was) == 1) was.links = static_cast<uint8_t>(was.links - 1);
  }
  statements.records[i] = s;
  if (s.next != 0) {
    Statement& to = statements.records[s.next];
    if (Links_to(to) != 0 && (to.links & inside_pair)) Stack_the_pairs();
    if (Links_to(to) < 2) to.links = static_cast<uint8_t>(to.links + 1);
  }
}
