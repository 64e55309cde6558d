// What an operator means, on values alone: given "+", "-", "*" or "/" and
// two operands, each a type name and a value, the result or the fault
// that ends the run. No words, no variables, no run state: the run calls
// it once it has looked its operands up, and so may anything that knows
// operand values (the check, a test).
#pragma once
#include <cstdint>
#include <new>
#include <string_view>

#include "arith/integer.h"
#include "arith/integer_rule.h"
#include "arith/text.h"
#include "arith/value.h"
#include "base/faults.h"
#include "base/word.h"

// How an operation ended: ok, or with the fault's code and the text its
// line carries (the text that is no integer), valid while the operands
// are.
//
// Sixteen bytes, copied as they are, so that a fault comes back in two
// registers: the text is kept as its start and size.
struct Fault_detail {
  const char* data = nullptr;
  uint32_t size = 0;
  constexpr operator std::string_view() const { return {data, size}; }
};
struct Fault {
  bool ok = true;
  Fault_code code = Fault_code::refused_types;
  Fault_detail text;
};

inline constexpr Fault no_fault{};
inline constexpr Fault Fault_of(Fault_code code, std::string_view text = {}) {
  // Texts are within the text limit, far below 4 GiB.
  return Fault{false, code, Fault_detail{text.data(), static_cast<uint32_t>(text.size())}};
}

// The operator's own text: "+", "-", "*" or "/".
std::string_view Operator_text(Operator op);

// A resolved operand: an int operand carries an integer, a str or arr
// operand a text, either a value's own (so that the left one can change
// in place) or one held here. The held text is made only for an operand
// that needs it: most operands of a run are numbers and values' texts.
struct Operand {
  Type_name type = Type_name::str_type;
  Integer integer;             // an int operand's value
  const Text* text = nullptr;  // a str or arr operand's text, when it is a value's

  Operand() {}
  Operand(const Operand& other) : type(other.type), integer(other.integer), text(other.text) {
    if (other.holds) Hold(other.held);
  }
  Operand& operator=(const Operand& other) {
    if (this != &other) {
      type = other.type;
      integer = other.integer;
      text = other.text;
      if (other.holds) Hold(other.held);
    }
    return *this;
  }
  ~Operand() {
    if (holds) held.~Text();
  }
  // Makes the operand's text t, held here.
  void Hold(Text t) {
    if (holds) held = std::move(t);
    else new (&held) Text(std::move(t));
    holds = true;
    text = nullptr;
  }
  const Text& Held() const { return held; }

 private:
  bool holds = false;
  union {
    Text held;
  };
};

inline const Text& Text_of(const Operand& operand) { return operand.text ? *operand.text : operand.Held(); }

// Operands that a caller builds itself: an integer of any size
// (Small_integer, Integer_from_digits, Parse_integer), a text of its own
// (Text_from_bytes) or another value's.
inline Operand Int_operand(Integer integer) {
  Operand operand;
  operand.type = Type_name::int_type;
  operand.integer = std::move(integer);
  return operand;
}
inline Operand Text_operand(Type_name type, Text text) {
  Operand operand;
  operand.type = type;
  operand.Hold(std::move(text));
  return operand;
}

// The integer an int operand takes from a value (never a script word's,
// which its holder reads): an integer stays, a fraction is cut toward
// zero, a text is read by the integer rule (kept in its cell). A text
// that reads as no integer is not_an_integer, with the text.
Fault Convert_value(const Value& value, Integer& out);

// The integer an int operand takes from a text by the integer rule.
Fault Convert_text(std::string_view text, Integer& out);

// The value of an integer reading: number_too_large beyond the integer
// limit, not_enough_memory where the budget has no room to read it.
Fault Read_long_number(const Integer_reading& reading, Integer& out);
inline Fault Read_number(const Integer_reading& reading, Integer& out) {
  if (reading.fits) [[likely]] {
    out = Small_integer(reading.value);
    return no_fault;
  }
  return Read_long_number(reading, out);
}

// The operator on each pair of type names that it takes: two integers;
// a text and a count; two texts. Operate below picks one; result as
// there.
Fault Long_integer_operation(Operator op, const Integer& a, const Integer& b, Value& result);
inline Fault Operate_integers(Operator op, const Integer& a, const Integer& b, Value& result) {
  int64_t r;
  if (!a.big && !b.big && Small_result(op, a.small, b.small, r)) [[likely]] {
    result = Small_integer_value(r);
    return no_fault;
  }
  return Long_integer_operation(op, a, b, result);
}
// The same with a the integer that result holds (an int variable's own
// value, updated by b): a big integer that result alone holds takes a sum,
// difference or product in its own limbs, sure to stay within the integer
// limit; the faults, and the sizes checked against the budget, are the
// operation's above.
Fault Long_integer_update(Operator op, Value& result, const Integer& b);
Fault Operate_text_count(Operator op, const Text& a, const Integer& count, Value& result);
Fault Operate_texts(Operator op, const Text& a, const Text& b, Value& result);

// The fault of a pair of type names that the operator does not take.
inline constexpr Fault Refused(Operator op) {
  return Fault_of(op == Operator::divide ? Fault_code::killer_bee : Fault_code::refused_types);
}

// a OP b. On success result holds the value: an integer or a fraction for
// an int a, a text for a str a. result may hold a's value already (the
// left variable's), whose text is then changed in place where only it
// holds it; anything else it holds is replaced. On a fault result is
// left as it was.
inline Fault Operate(Operator op, const Operand& a, const Operand& b, Value& result) {
  switch (a.type) {
    case Type_name::int_type:
      switch (b.type) {
        case Type_name::int_type: return Operate_integers(op, a.integer, b.integer, result);
        case Type_name::str_type: return Operate_integers(op, a.integer, Small_integer(Text_of(b).length), result);
        case Type_name::arr_type: break;
      }
      break;
    case Type_name::str_type:
      switch (b.type) {
        case Type_name::int_type: return Operate_text_count(op, Text_of(a), b.integer, result);
        case Type_name::str_type: return Operate_texts(op, Text_of(a), Text_of(b), result);
        case Type_name::arr_type: break;
      }
      break;
    case Type_name::arr_type: break;
  }
  return Refused(op);
}
