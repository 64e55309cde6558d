// The operator statement: "+", "-", "*" and "/" update the variable on
// their left from the word on their right.
//
// The arith room (src/arith) types operands and computes on integers,
// fractions and texts. It stands on base and reads the run state of
// interp: the one tie that runs both ways, as Run calls Operation.
#pragma once
#include "arith/integer_rule.h"
#include "arith/value.h"
#include "base/word.h"
#include "interp/run_state.h"

// The type name a word has as an operand: its variable's, else int for an
// integer, else str.
Type_name Define_type(const Word& word);

// The result of applying the operator to the two words. Writes the
// operator's error line and ends the run where the operands do not fit.
Value Operation(const Word& left, const Word& right, const Word& op);

// The value of an integer reading, for the statement or operator what:
// the run ends with "Error in WHAT: number is too large" when it is
// beyond the integer limit.
Integer Read_long_number(const Integer_reading& reading, std::string_view what);
inline Integer Read_number(const Integer_reading& reading, std::string_view what) {
  if (reading.fits) [[likely]] return Small_integer(reading.value);
  return Read_long_number(reading, what);
}

// The operator under the position: evaluates, stores into the left
// variable and consumes the right word.
void Operator_statement();

// The small integer that a variable holds, or null. Only int variables
// ever hold integers: a declaration or a read into a str stores a text,
// and an operator stores an integer only into an int variable.
inline Integer* Small_integer_of(Value& value) {
  auto* integer = std::get_if<Integer>(&value);
  return integer && !integer->big ? integer : nullptr;
}

// The operator statement "left op right" when it is the common case: a
// variable holding a small integer updated by a small integer with + - or
// * and no overflow. Done in place, true; false, with nothing done,
// otherwise. Inline: it is most of the work of a loop of arithmetic.
inline bool Small_integer_statement(const Word& left, Word_kind op, const Word& right) {
  const int32_t left_slot = Variable_slot(left.id);
  if (left_slot == no_slot) return false;
  Integer* target = Small_integer_of(memory.values[static_cast<size_t>(left_slot)]);
  if (!target) return false;
  const int32_t right_slot = Variable_slot(right.id);
  int64_t value;
  if (right_slot != no_slot) {
    const Integer* integer = Small_integer_of(memory.values[static_cast<size_t>(right_slot)]);
    if (!integer) return false;
    value = integer->small;
  } else {
    const Word_info& info = Info(right);
    if (!Is_small_integer(info)) return false;
    value = Small_value(info);
  }
  int64_t r;
  if (!Small_result(op, target->small, value, r)) return false;  // an overflow, or a quotient
  target->small = r;
  return true;
}
