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

// Ends the run with the fault's line, the operator naming it.
[[noreturn, gnu::cold]] void Fail_operation(Operator op, const Fault& fault) {
  Fail(fault.code, Operator_text(op), fault.text);
}

// The value of an integer word that is not small: read from its digits
// the first time, and kept.
[[gnu::noinline]] Integer Long_word_integer(uint32_t id, Operator op) {
  const Word_info& info = word_dictionary.infos[id];
  const auto kept = word_dictionary.numbers.find(id);
  if (kept != word_dictionary.numbers.end()) return kept->second;
  Integer value;
  if (const Fault fault = Convert_text(Word_bytes(word_dictionary, info), value); !fault.ok)
    Fail_operation(op, fault);
  return word_dictionary.numbers.emplace(id, std::move(value)).first->second;
}

// The value of an integer word, into out (empty): in its entry when it is
// small.
[[gnu::always_inline]] inline void Word_integer(uint32_t id, Operator op, Integer& out) {
  const Word_info& info = word_dictionary.infos[id];
  if (Is_small_integer(info)) [[likely]] out.small = Small_value(info);
  else out = Long_word_integer(id, op);
}

// The value as an integer into out (empty), if it converts: integers
// stay, fractions are cut toward zero, texts are read by the integer rule.
// A fault other than a text that is no integer ends the run.
[[gnu::always_inline]] inline bool Convert(const Value& value, Operator op, Integer& out) {
  if (value.kind == Value_kind::small) [[likely]] {
    out.small = Small_of(value);
    return true;
  }
  if (Holds_word(value)) {
    if (!Is_integer(word_dictionary.infos[Word_of(value)])) return false;
    Word_integer(Word_of(value), op, out);
    return true;
  }
  const Fault fault = Convert_value(value, out);
  if (fault.ok) return true;
  if (fault.code != Fault_code::not_an_integer) Fail_operation(op, fault);
  return false;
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
void Text_operand(const Value& value, Operand& operand) {
  if (Holds_word(value)) operand.held = Word_text(Word{Word_of(value)});
  else operand.text = &Cell_of(value).text;
}

[[noreturn, gnu::cold]] void Not_an_integer(const Value& value, Operator op, Operand& operand) {
  Text_operand(value, operand);
  Fail_operation(op, Fault_of(Fault_code::not_an_integer, Text_bytes(Text_of(operand))));
}

// An int variable's value that is a text: one step of indirection, a text
// naming a variable whose value converts, else the text itself.
[[gnu::always_inline]] inline void Text_as_integer(const Value& value, Operator op, Operand& operand) {
  const int32_t named = Named_slot(value);
  if (named != no_slot && Convert(memory.values[static_cast<size_t>(named)], op, operand.integer)) return;
  if (!Convert(value, op, operand.integer)) Not_an_integer(value, op, operand);
}

// The operand's type name and value: the variable's value, or the word
// itself; for int operands made an integer, or the run ends.
[[gnu::always_inline]] inline void Resolve(const Word& word, Operator op, Operand& operand) {
  const int32_t slot = Variable_slot(word.id);
  if (slot == no_slot) {
    // The word itself.
    operand.type = Literal_type(Info(word));
    if (operand.type == Type_name::int_type) Word_integer(word.id, op, operand.integer);
    else operand.held = Word_text(word);
    return;
  }
  operand.type = memory.types[static_cast<size_t>(slot)];
  const Value& value = memory.values[static_cast<size_t>(slot)];
  if (operand.type != Type_name::int_type) {
    Text_operand(value, operand);  // a str or arr variable always holds a text
  } else if (Holds_word(value) || value.kind == Value_kind::text) {
    Text_as_integer(value, op, operand);
  } else {
    Convert(value, op, operand.integer);
  }
}

}  // namespace

void Operation_on_operands(const Word& left, const Word& right, const Word& op_word, Value* target) {
  const Operator op = Operator_of(Kind_of(op_word));
  Operand a, b;
  Resolve(left, op, a);
  Resolve(right, op, b);
  // The result goes into the variable once both operands are read: a
  // text operand may be the variable's own.
  Value scratch;
  if (const Fault fault = Operate(op, a, b, target ? *target : scratch); !fault.ok) Fail_operation(op, fault);
  if (!target) Fail(Fault_code::not_a_variable, Operator_text(op), Word_bytes(left));
}
