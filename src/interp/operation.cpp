// Operand lookup: each operand word's type name and value, from the
// variables or from the word itself; then the operator's meaning
// (arith/meaning.h) and the result stored.
#include "interp/operation.h"

#include "arith/meaning.h"
#include "base/fail.h"
#include "interp/run_state.h"

Type_name Define_type(const Word& word) {
  const int32_t slot = Variable_slot(word.id);
  if (slot != no_slot) return memory.types[static_cast<size_t>(slot)];
  return Literal_type(Info(word));
}

namespace {

// The value of an integer word that is not small: read from its digits
// the first time, and kept.
[[gnu::noinline]] Fault Long_word_integer(uint32_t id, Integer& out) {
  const Word_info& info = word_dictionary.infos[id];
  const auto kept = word_dictionary.numbers.find(id);
  if (kept != word_dictionary.numbers.end()) {
    out = kept->second;
    return no_fault;
  }
  if (const Fault fault = Convert_text(Word_bytes(word_dictionary, info), out); !fault.ok) return fault;
  word_dictionary.numbers.emplace(id, out);
  return no_fault;
}

// The value of an integer word, into out (empty): in its entry when it is
// small.
[[gnu::always_inline]] inline Fault Word_integer(uint32_t id, Integer& out) {
  const Word_info& info = word_dictionary.infos[id];
  if (Is_small_integer(info)) [[likely]] {
    out.small = Small_value(info);
    return no_fault;
  }
  return Long_word_integer(id, out);
}

// The value as an integer into out (empty), if it converts: integers
// stay, fractions are cut toward zero, texts are read by the integer rule.
[[gnu::always_inline]] inline Fault Convert(const Value& value, Integer& out) {
  if (value.kind == Value_kind::small) [[likely]] {
    out.small = Small_of(value);
    return no_fault;
  }
  if (Holds_word(value)) {
    const Word_info& info = word_dictionary.infos[Word_of(value)];
    if (!Is_integer(info)) return Fault_of(Fault_code::not_an_integer, Word_bytes(word_dictionary, info));
    return Word_integer(Word_of(value), out);
  }
  return Convert_value(value, out);
}

// The slot of the variable that a text value names. Every name is a
// script word, so a text that is no word names nothing; which word a
// text is, is found once.
[[gnu::always_inline]] inline int32_t Named_slot(const Value& value) {
  if (Holds_word(value)) [[likely]] return Variable_slot(Word_of(value));
  const Text& text = Cell_of(value).text;
  if (text.word == unsought_word) text.word = Find_word(word_dictionary, Text_bytes(text));
  return text.word == no_word ? no_slot : Variable_slot(text.word);
}

// A value that holds a text as a text operand: a word's text made here,
// a cell's the value's own.
[[gnu::always_inline]] inline void Text_operand(const Value& value, Operand& operand) {
  if (Holds_word(value)) operand.Hold(Word_text(Word{Word_of(value)}));
  else operand.text = &Cell_of(value).text;
}

// An int variable's value that is a text: one step of indirection, a text
// naming a variable whose value converts, else the text itself.
[[gnu::always_inline]] inline Fault Text_as_integer(const Value& value, Operand& operand) {
  const int32_t named = Named_slot(value);
  if (named != no_slot) {
    const Fault fault = Convert(memory.values[static_cast<size_t>(named)], operand.integer);
    if (fault.ok || fault.code != Fault_code::not_an_integer) return fault;
  }
  return Convert(value, operand.integer);
}

// The operand's type name and value: the variable's value, or the word
// itself; for int operands made an integer.
[[gnu::always_inline]] inline Fault Resolve(const Word& word, Operand& operand) {
  const int32_t slot = Variable_slot(word.id);
  if (slot == no_slot) {
    // The word itself.
    operand.type = Literal_type(Info(word));
    if (operand.type == Type_name::int_type) return Word_integer(word.id, operand.integer);
    operand.Hold(Word_text(word));
    return no_fault;
  }
  operand.type = memory.types[static_cast<size_t>(slot)];
  const Value& value = memory.values[static_cast<size_t>(slot)];
  if (operand.type != Type_name::int_type) {
    Text_operand(value, operand);  // a str or arr variable always holds a text
    return no_fault;
  }
  if (Holds_word(value) || value.kind == Value_kind::text) return Text_as_integer(value, operand);
  return Convert(value, operand.integer);
}

[[gnu::always_inline]] inline Fault Evaluate(const Word& left, const Word& right, Operator op, Value& result) {
  Operand a, b;
  if (const Fault fault = Resolve(left, a); !fault.ok) return fault;
  if (const Fault fault = Resolve(right, b); !fault.ok) return fault;
  return Operate(op, a, b, result);
}

// The same when the left word's variable, an int one, holds a big
// integer: the right operand is read first (reading the left one can
// neither fail nor change anything), so that the big integer is updated
// in its own limbs when nothing else holds it, the right operand
// included.
[[gnu::noinline]] Fault Evaluate_on_big(const Word& left, const Word& right, Operator op, Value& target) {
  Operand b;
  if (const Fault fault = Resolve(right, b); !fault.ok) return fault;
  switch (b.type) {
    case Type_name::int_type: return Long_integer_update(op, target, b.integer);
    case Type_name::str_type: return Long_integer_update(op, target, Small_integer(Text_of(b).length));
    case Type_name::arr_type: break;
  }
  Operand a;
  if (const Fault fault = Resolve(left, a); !fault.ok) return fault;
  return Operate(op, a, b, target);
}

}  // namespace

Fault Evaluate_operation(const Word& left, const Word& right, Operator op, Value& result) {
  return Evaluate(left, right, op, result);
}

void Operation_on_operands(const Word& left, const Word& right, const Word& op_word, Value* target) {
  const Operator op = Operator_of(Kind_of(op_word));
  // The result goes into the variable once both operands are read: a
  // text operand may be the variable's own.
  if (target) [[likely]] {
    const bool big = target->kind == Value_kind::big && Define_type(left) == Type_name::int_type;
    const Fault fault = big ? Evaluate_on_big(left, right, op, *target) : Evaluate(left, right, op, *target);
    if (!fault.ok) Fail(fault.code, Operator_text(op), fault.text);
    return;
  }
  Value scratch;
  if (const Fault fault = Evaluate(left, right, op, scratch); !fault.ok) Fail(fault.code, Operator_text(op), fault.text);
  Fail(Fault_code::not_a_variable, Operator_text(op), Word_bytes(left));
}
