// The operator statement: "+", "-", "*" and "/" update the variable on
// their left from the word on their right. Here the operand words are
// looked up (their type names, their values); what the operator then
// means is arith's (arith/meaning.h).
#pragma once
#include "arith/fraction.h"
#include "arith/integer_rule.h"
#include "arith/meaning.h"
#include "arith/value.h"
#include "base/word.h"
#include "interp/run_state.h"

// The type name a word that names no variable has as an operand: int for
// an integer, else str.
inline Type_name Literal_type(const Word_info& info) {
  return Is_integer(info) ? Type_name::int_type : Type_name::str_type;
}

// The type name a word has as an operand: its variable's, else the
// word's own.
Type_name Define_type(const Word& word);

// The result of the operator on the two words into result (the left
// word's variable's value, or a fresh one), or the fault that ends the
// run.
Fault Evaluate_operation(const Word& left, const Word& right, Operator op, Value& result);

// Every operation but a small integer's in place: resolves the operands
// and stores the result into target, the left word's variable (null when
// the left word names none, which is an error once the result is known).
void Operation_on_operands(const Word& left, const Word& right, const Word& op, Value* target);

// What the variable at slot, holding v, counts for a small integer on the left as
// the right operand, when that is known without making or reading
// anything: an int operand's value when it is a small integer, a str
// operand's length. True with it in out; false when it takes more (a long
// number, a fraction, a text read as an integer for the first time or one
// that may name a variable, an arr operand).
//
// number_kinds is Number_kinds() as the statement loop keeps it: a number
// word counts as its number at once while no name reads as an integer.
[[gnu::always_inline]] inline bool Small_variable_operand(const Value& v, int32_t slot, int64_t& out,
                                                         Value_kind number_kinds) {
  if (v.kind <= number_kinds) [[likely]] {
    out = Small_of(v);  // only int variables hold integers and number words
    return true;
  }
  if (v.kind == Value_kind::number_word) {
    // An int variable's word: its value when the word names no variable.
    out = Number_of(v);
    return Variable_slot(Word_of(v)) == no_slot;
  }
  const Type_name type = memory.types[static_cast<size_t>(slot)];
  if (v.kind == Value_kind::word) {
    const uint32_t id = Word_of(v);
    const Word_info& info = word_dictionary.infos[id];
    if (type == Type_name::str_type) {
      out = Length_of(info);
      return true;
    }
    // An int variable's word: itself when it names no variable.
    out = Small_value(info);
    return type == Type_name::int_type && Is_small_integer(info) && Variable_slot(id) == no_slot;
  }
  if (v.kind != Value_kind::text) return false;
  const Text_cell& cell = Cell_of(v);
  if (type == Type_name::str_type) {
    out = cell.text.length;
    return true;
  }
  // An int variable's text, read before, that is no word and so names no
  // variable.
  out = cell.integer.small;
  return type == Type_name::int_type && cell.text.word == no_word && cell.reading == Reading::integer &&
         !cell.integer.big;
}

// The same for the right word: its variable's, or the word itself.
[[gnu::always_inline]] inline bool Small_right_operand(const Word& word, int64_t& out) {
  const int32_t slot = Variable_slot(word.id);
  if (slot != no_slot) return Small_variable_operand(memory.values[static_cast<size_t>(slot)], slot, out, Number_kinds());
  // The word itself: an int operand's value when it is small, a str
  // operand's length.
  const Word_info& info = Info(word);
  if (Is_small_integer(info)) [[likely]] {
    out = Small_value(info);
    return true;
  }
  out = Length_of(info);
  return Literal_type(info) == Type_name::str_type;
}

// A value of an int variable as a small integer: its own, or a fraction
// cut toward zero. Only int variables hold numbers.
[[gnu::always_inline]] inline bool Small_left_operand(const Value& v, int64_t& out) {
  if (v.kind == Value_kind::small) [[likely]] {
    out = Small_of(v);
    return true;
  }
  return v.kind == Value_kind::fraction && Small_whole(Fraction_of(v), out);
}

// Applies the operator to the two words and stores the result in the
// left word's variable. Writes the operator's error line and ends the run
// where the operands do not fit, or where the left word names no variable;
// the position names the statement for it.
//
// A small integer on the left, updated by a small integer or a length, is
// done in place first: + - and * when the result fits in 64 bits, / when
// one division rounds the quotient exactly.
inline void Operation(const Word& left, const Word& right, const Word& op) {
  const int32_t left_slot = Variable_slot(left.id);
  Value* const target = left_slot != no_slot ? &memory.values[static_cast<size_t>(left_slot)] : nullptr;
  int64_t a, b;
  if (target && Small_left_operand(*target, a) && Small_right_operand(right, b)) [[likely]] {
    const Operator kind = Operator_of(Kind_of(op));
    int64_t r;
    // The value holds a number, no handle: it is written over as it is.
    if (Small_result(kind, a, b, r)) [[likely]] {
      target->bits = static_cast<uint64_t>(r);
      if (target->kind != Value_kind::small) target->kind = Value_kind::small;
      return;
    }
    if (double quotient; kind == Operator::divide && Small_quotient(a, b, quotient)) {
      target->bits = std::bit_cast<uint64_t>(quotient);
      target->kind = Value_kind::fraction;
      return;
    }
  }
  Operation_on_operands(left, right, op, target);
}
