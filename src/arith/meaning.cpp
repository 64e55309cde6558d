// The operator table on resolved operands, and the conversions that make
// a value an int operand.
#include "arith/meaning.h"

#include <algorithm>
#include <cmath>

#include "arith/fraction.h"
#include "arith/limbs.h"
#include "base/budget.h"
#include "base/limits.h"

std::string_view Operator_text(Operator op) {
  switch (op) {
    case Operator::plus: return "+";
    case Operator::minus: return "-";
    case Operator::times: return "*";
    case Operator::divide: return "/";
  }
  return "";
}

namespace {

constexpr Fault Out_of_memory() { return Fault_of(Fault_code::not_enough_memory); }
constexpr Fault Too_large() { return Fault_of(Fault_code::result_too_large); }

// A text's reading by the integer rule, made the first time it is needed
// and kept in its cell.
Fault Cell_integer(const Text_cell& cell, Integer& out) {
  if (cell.reading == Reading::unread) {
    Integer_reading reading;
    if (Integer_reading_of(Text_bytes(cell.text), reading)) {
      Integer value;
      if (const Fault fault = Read_number(reading, value); !fault.ok) return fault;
      cell.integer = std::move(value);
      cell.reading = Reading::integer;
    } else {
      cell.reading = Reading::no_integer;
    }
  }
  if (cell.reading == Reading::no_integer) return Fault_of(Fault_code::not_an_integer, Text_bytes(cell.text));
  out = cell.integer;
  return no_fault;
}

Fault Fraction(const Integer& a, const Integer& b, Value& result) {
  if (Integer_sign(b) == 0) return Fault_of(Fault_code::division_by_zero);
  if (!Budget_allows(Quotient_bytes(a, b))) return Out_of_memory();
  const auto quotient = Exact_quotient(a, b);
  if (!quotient) return Too_large();
  result = Fraction_value(*quotient);
  return no_fault;
}

}  // namespace

// Integers past 64 bits, and quotients. The limit is on the result's own
// size. A sum or difference is at most one bit larger than its operands,
// and a product of a and b bits has a + b or a + b - 1 bits: what cannot
// fit is refused before it is computed, and the rest is checked once it is.
Fault Long_integer_operation(Operator op, const Integer& a, const Integer& b, Value& result) {
  Integer r;
  switch (op) {
    case Operator::plus:
      if (!Budget_allows(Sum_bytes(a, b))) return Out_of_memory();
      r = Integer_add(a, b);
      break;
    case Operator::minus:
      if (!Budget_allows(Sum_bytes(a, b))) return Out_of_memory();
      r = Integer_subtract(a, b);
      break;
    case Operator::times:
      if (Integer_bits(a) + Integer_bits(b) > max_integer_bits + 1) return Too_large();
      if (!Budget_allows(Product_bytes(a, b))) return Out_of_memory();
      r = Integer_multiply(a, b);
      break;
    case Operator::divide: return Fraction(a, b, result);
  }
  if (Integer_bits(r) > max_integer_bits) return Too_large();
  result = Integer_value(std::move(r));
  return no_fault;
}

Fault Long_integer_update(Operator op, Value& result, const Integer& b) {
  Big_integer* const own = Own_big(result);
  {
    const Integer a = Integer_of(result);
    const uint64_t bits = Integer_bits(a), b_bits = Integer_bits(b);
    const bool fits = op == Operator::times ? bits + b_bits <= max_integer_bits
                                            : std::max(bits, b_bits) + 1 <= max_integer_bits;
    if (!own || op == Operator::divide || !fits) return Long_integer_operation(op, a, b, result);
    if (!Budget_allows(op == Operator::times ? Product_bytes(a, b) : Sum_bytes(a, b))) return Out_of_memory();
  }
  Big_integer_update(*own, op, b);
  if (int64_t small; Mpz_int64(own->z, small)) result = Small_integer_value(small);
  return no_fault;
}

namespace {

// Whether result holds the text a already: a cell's text, or a script
// word's.
bool Holds_text(const Value& result, const Text& a) {
  if (result.kind == Value_kind::text) return &Cell_of(result).text == &a;
  return Holds_word(result) && a.word != unsought_word && a.word != no_word && Word_of(result) == a.word &&
         !a.buffer;
}

// Makes result the text a unchanged.
void Keep_text(Value& result, const Text& a) {
  if (!Holds_text(result, a)) Store_text(result, Text(a));
}

}  // namespace

// Text on the left, an integer count n on the right. The variable's own
// text, which only it holds, is changed in place.
Fault Operate_text_count(Operator op, const Text& a, const Integer& count, Value& result) {
  const int64_t n = Integer_clamped(count);
  const auto k = static_cast<int64_t>(a.length);
  Text* const own = Own_text(result, a);
  const auto Keep_first = [&](int64_t m) {
    if (own) return Text_keep_first(*own, static_cast<uint64_t>(m));
    Store_text(result, Text_first(a, static_cast<uint64_t>(m)));
  };
  const auto Keep_last = [&](int64_t m) {
    if (own) return Text_keep_last(*own, static_cast<uint64_t>(m));
    Store_text(result, Text_last(a, static_cast<uint64_t>(m)));
  };
  switch (op) {
    case Operator::plus:
      if (n <= 0) {
        Keep_text(result, a);
        return no_fault;
      }
      if (a.size + static_cast<uint64_t>(n) > max_text_bytes) return Too_large();
      if (own) Text_append_spaces(*own, static_cast<uint64_t>(n));
      else Store_text(result, Text_pad(a, static_cast<uint64_t>(n)));
      return no_fault;
    case Operator::minus:
      // Cutting n or more characters leaves nothing.
      if (n < 0) Keep_text(result, a);
      else if (k > n) Keep_first(k - n);
      else Store_text(result, Text{});
      return no_fault;
    case Operator::times:
      if (n <= 0) {
        Store_text(result, Text{});
        return no_fault;
      }
      if (a.size != 0 && static_cast<uint64_t>(n) > max_text_bytes / a.size) return Too_large();
      Store_text(result, Text_repeat(a, static_cast<uint64_t>(n)));
      return no_fault;
    case Operator::divide:
      if (n < 0) {
        if (n <= -k) Keep_text(result, a);
        else Keep_last(-n);
        return no_fault;
      }
      if (k <= n) return Fault_of(Fault_code::too_short);
      Keep_last(k - n);
      return no_fault;
  }
  return no_fault;
}

Fault Operate_texts(Operator op, const Text& a, const Text& b, Value& result) {
  switch (op) {
    case Operator::plus:
      if (uint64_t{a.size} + b.size > max_text_bytes) return Too_large();
      if (Text* const own = Own_text(result, a)) Text_append(*own, b);
      else Store_text(result, Text_concatenate(a, b));
      return no_fault;
    case Operator::times:
      if (a.size != 0 && b.length > max_text_bytes / a.size) return Too_large();
      Store_text(result, Text_repeat(a, b.length));
      return no_fault;
    case Operator::divide: return Fault_of(Fault_code::killer_bee);
    case Operator::minus: return Fault_of(Fault_code::refused_types);
  }
  return no_fault;
}


Fault Read_long_number(const Integer_reading& reading, Integer& out) {
  // Numbers whose digits alone put them beyond the limit are refused
  // before they are read; those at its edge, once they are.
  const Bit_bounds bits = Reading_bits(reading);
  if (bits.low > max_integer_bits) return Fault_of(Fault_code::number_too_large);
  if (!Budget_allows(Reading_bytes(reading))) return Out_of_memory();
  Integer value = Integer_of_reading(reading);
  if (bits.high > max_integer_bits && Integer_bits(value) > max_integer_bits)
    return Fault_of(Fault_code::number_too_large);
  out = std::move(value);
  return no_fault;
}

Fault Convert_text(std::string_view text, Integer& out) {
  Integer_reading reading;
  if (!Integer_reading_of(text, reading)) return Fault_of(Fault_code::not_an_integer, text);
  return Read_number(reading, out);
}

Fault Convert_value(const Value& value, Integer& out) {
  switch (value.kind) {
    case Value_kind::small: out = Small_integer(Small_of(value)); return no_fault;
    case Value_kind::big: out = Integer_of(value); return no_fault;
    case Value_kind::fraction: {
      const double fraction = Fraction_of(value);
      if (std::fabs(fraction) >= 0x1p63 && !Budget_allows(whole_double_bytes)) return Out_of_memory();
      out = Integer_from_double(fraction);
      return no_fault;
    }
    case Value_kind::text: return Cell_integer(Cell_of(value), out);
    case Value_kind::word:
    case Value_kind::number_word: break;  // a script word: its holder reads it
  }
  return Fault_of(Fault_code::not_an_integer);
}
