// The operator statement: "+", "-", "*" and "/" update the variable on
// their left from the word on their right.
#pragma once
#include "arith/value.h"
#include "startup/words.h"

// The type name a word has as an operand: its variable's, else int for an
// integer, else str.
Type_name Define_type(const Word& word);

// The result of applying the operator to the two words. Writes the
// operator's error line and ends the run where the operands do not fit.
Value Operation(const Word& left, const Word& right, const Word& op);

// The operator under the position: evaluates, stores into the left
// variable and consumes the right word.
void Operator_statement();

// The operator at position p when it is the common case, an int variable
// holding a small integer updated by a small integer with + - or * and no
// overflow: done in place, true. False, with nothing done, otherwise.
bool Small_integer_statement(size_t p);
