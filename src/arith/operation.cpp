// Operand resolution and the operator table.
#include "arith/operation.h"

#include <cmath>

#include "arith/fraction.h"
#include "arith/integer_rule.h"
#include "base/fail.h"
#include "base/limits.h"
#include "interp/run_state.h"

Type_name Define_type(const Word& word) {
  const int32_t slot = Variable_slot(word.id);
  if (slot != no_slot) return memory.types[static_cast<size_t>(slot)];
  return Literal_type(Info(word));
}

namespace {

// A resolved operand: int operands carry an integer, str and arr a text:
// the value's own, not a copy, so that a text that only its variable holds
// can grow in place, or a word's, made only when its bytes are needed.
struct Operand {
  Type_name type = Type_name::str_type;
  uint32_t word = no_word;     // a text operand that is this word's text
  const Text* text = nullptr;  // or a value's text
  Integer integer;             // an int operand
};

// A text operand's text: the value's own, or the word's made in room.
const Text& Text_of(const Operand& operand, Text& room) {
  if (operand.text) return *operand.text;
  room = Word_text(Word{operand.word});
  return room;
}

uint32_t Length_of(const Operand& operand) {
  return operand.text ? operand.text->length : Length_of(word_dictionary.infos[operand.word]);
}

// The operator's text, for its error lines.
std::string_view Op_text(const Word& op) { return Word_bytes(op); }

[[noreturn, gnu::cold]] void Too_large(const Word& op) { Fail(Op_text(op), "result is too large"); }

// The value of an integer word that is not small: read from its digits
// the first time, and kept.
[[gnu::noinline]] Integer Long_word_integer(uint32_t id, const Word& op) {
  const Word_info& info = word_dictionary.infos[id];
  const auto kept = word_dictionary.numbers.find(id);
  if (kept != word_dictionary.numbers.end()) return kept->second;
  Integer_reading reading;
  Integer_reading_of(Word_bytes(word_dictionary, info), reading);
  return word_dictionary.numbers.emplace(id, Read_number(reading, Op_text(op))).first->second;
}

// The value of an integer word, into out (empty): in its entry when it is
// small.
[[gnu::always_inline]] inline void Word_integer(uint32_t id, const Word& op, Integer& out) {
  const Word_info& info = word_dictionary.infos[id];
  if (Is_small_integer(info)) [[likely]] out.small = Small_value(info);
  else out = Long_word_integer(id, op);
}

// A text's reading by the integer rule, made the first time it is needed.
bool Cell_integer(const Text_cell& cell, const Word& op, Integer& out) {
  if (cell.reading == Reading::unread) {
    Integer_reading reading;
    if (Integer_reading_of(Text_bytes(cell.text), reading)) {
      cell.integer = Read_number(reading, Op_text(op));
      cell.reading = Reading::integer;
    } else {
      cell.reading = Reading::no_integer;
    }
  }
  if (cell.reading == Reading::no_integer) return false;
  out = cell.integer;
  return true;
}

// Convert for a value that is neither a small integer nor a word.
[[gnu::noinline]] bool Convert_held(const Value& value, const Word& op, Integer& out) {
  switch (value.kind) {
    case Value_kind::big: out = Integer_of(value); return true;
    case Value_kind::fraction: {
      const double fraction = Fraction_of(value);
      if (std::fabs(fraction) >= 0x1p63) Need_memory(whole_double_bytes, Op_text(op));
      out = Integer_from_double(fraction);
      return true;
    }
    default: return Cell_integer(Cell_of(value), op, out);
  }
}

// The value as an integer into out (empty), if it converts: integers
// stay, fractions are cut toward zero, texts are read by the integer rule.
[[gnu::always_inline]] inline bool Convert(const Value& value, const Word& op, Integer& out) {
  if (value.kind == Value_kind::small) [[likely]] {
    out.small = Small_of(value);
    return true;
  }
  if (!Holds_word(value)) return Convert_held(value, op, out);
  if (!Is_integer(word_dictionary.infos[Word_of(value)])) return false;
  Word_integer(Word_of(value), op, out);
  return true;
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

// A value that holds a text as a text operand.
void Text_operand(const Value& value, Operand& operand) {
  if (Holds_word(value)) operand.word = Word_of(value);
  else operand.text = &Cell_of(value).text;
}

[[noreturn, gnu::cold]] void Not_an_integer(const Value& value, const Word& op, Operand& operand) {
  Text_operand(value, operand);
  Text room;
  Fail(Op_text(op), Text_bytes(Text_of(operand, room)), " is not an integer");
}

// An int variable's value that is a text: one step of indirection, a text
// naming a variable whose value converts, else the text itself.
[[gnu::always_inline]] inline void Text_as_integer(const Value& value, const Word& op, Operand& operand) {
  const int32_t named = Named_slot(value);
  if (named != no_slot && Convert(memory.values[static_cast<size_t>(named)], op, operand.integer)) return;
  if (!Convert(value, op, operand.integer)) Not_an_integer(value, op, operand);
}

// The operand's type name and value: the variable's value, or the word
// itself; for int operands made an integer, or the run ends.
[[gnu::always_inline]] inline void Resolve(const Word& word, const Word& op, Operand& operand) {
  const int32_t slot = Variable_slot(word.id);
  if (slot == no_slot) {
    // The word itself.
    operand.type = Literal_type(Info(word));
    if (operand.type == Type_name::int_type) Word_integer(word.id, op, operand.integer);
    else operand.word = word.id;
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

Value Fraction(const Integer& a, const Integer& b) {
  if (Integer_sign(b) == 0) Fail("/", "division by zero");
  Need_memory(Quotient_bytes(a, b), "/");
  const auto quotient = Exact_quotient(a, b);
  if (!quotient) Fail("/", "result is too large");
  return Fraction_value(*quotient);
}

// Integers past 64 bits, and quotients. The limit is on the result's own
// size. A sum or difference is at most one bit larger than its operands,
// and a product of a and b bits has a + b or a + b - 1 bits: what cannot
// fit is refused before it is computed, and the rest is checked once it is.
[[gnu::noinline]] Value Long_integer_operation(const Word& op, const Integer& a, const Integer& b) {
  Integer result;
  switch (Operator_of(Kind_of(op))) {
    case Operator::plus:
      Need_memory(Sum_bytes(a, b), Op_text(op));
      result = Integer_add(a, b);
      break;
    case Operator::minus:
      Need_memory(Sum_bytes(a, b), Op_text(op));
      result = Integer_subtract(a, b);
      break;
    case Operator::times:
      if (Integer_bits(a) + Integer_bits(b) > max_integer_bits + 1) Too_large(op);
      Need_memory(Product_bytes(a, b), Op_text(op));
      result = Integer_multiply(a, b);
      break;
    case Operator::divide: return Fraction(a, b);
  }
  if (Integer_bits(result) > max_integer_bits) Too_large(op);
  return Integer_value(std::move(result));
}

[[gnu::always_inline]] inline void Integer_operation(const Word& op, const Integer& a, const Integer& b, Value& result) {
  int64_t r;
  if (!a.big && !b.big && Small_result(Operator_of(Kind_of(op)), a.small, b.small, r)) [[likely]] {
    result = Small_integer_value(r);
    return;
  }
  result = Long_integer_operation(op, a, b);
}

// Text on the left, an integer count n on the right. A result equal to
// the left text leaves the value as it is; the variable's own text, which
// only it holds, is changed in place.
void Text_by_count(const Word& op, const Text& a, const Integer& count, Value& result) {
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
  switch (Operator_of(Kind_of(op))) {
    case Operator::plus:
      if (n <= 0) return;
      if (a.size + static_cast<uint64_t>(n) > max_text_bytes) Too_large(op);
      if (own) return Text_append_spaces(*own, static_cast<uint64_t>(n));
      return Store_text(result, Text_pad(a, static_cast<uint64_t>(n)));
    case Operator::minus:
      // Cutting n or more characters leaves nothing.
      if (n < 0) return;
      if (k > n) return Keep_first(k - n);
      return Store_text(result, Text{});
    case Operator::times:
      if (n <= 0) return Store_text(result, Text{});
      if (a.size != 0 && static_cast<uint64_t>(n) > max_text_bytes / a.size) Too_large(op);
      return Store_text(result, Text_repeat(a, static_cast<uint64_t>(n)));
    case Operator::divide:
      if (n < 0) return n <= -k ? void() : Keep_last(-n);
      if (k > n) return Keep_last(k - n);
      Fail("/", "_shyan_ variable is too short");
  }
}

void Two_texts(const Word& op, const Text& a, const Text& b, Value& result) {
  switch (Operator_of(Kind_of(op))) {
    case Operator::plus:
      if (uint64_t{a.size} + b.size > max_text_bytes) Too_large(op);
      if (Text* const own = Own_text(result, a)) return Text_append(*own, b);
      return Store_text(result, Text_concatenate(a, b));
    case Operator::times:
      if (a.size != 0 && b.length > max_text_bytes / a.size) Too_large(op);
      return Store_text(result, Text_repeat(a, b.length));
    case Operator::divide: Fail("/ Killer Bee");
    case Operator::minus: Fail(Op_text(op));
  }
}

[[gnu::always_inline]] inline void Compute(const Word& op, const Operand& a, const Operand& b, Value& result) {
  if (a.type == Type_name::int_type) {
    if (b.type == Type_name::int_type) return Integer_operation(op, a.integer, b.integer, result);
    if (b.type == Type_name::str_type) return Integer_operation(op, a.integer, Small_integer(Length_of(b)), result);
  } else if (a.type == Type_name::str_type) {
    Text room_a, room_b;
    if (b.type == Type_name::int_type) return Text_by_count(op, Text_of(a, room_a), b.integer, result);
    if (b.type == Type_name::str_type) return Two_texts(op, Text_of(a, room_a), Text_of(b, room_b), result);
  }
  // Every pair with an arr operand.
  Fail(Operator_of(Kind_of(op)) == Operator::divide ? "/ Killer Bee" : Op_text(op));
}

}  // namespace

Integer Read_long_number(const Integer_reading& reading, std::string_view what) {
  // Numbers whose digits alone put them beyond the limit are refused
  // before they are read; those at its edge, once they are.
  const Bit_bounds bits = Reading_bits(reading);
  if (bits.low > max_integer_bits) Fail(what, "number is too large");
  Need_memory(Reading_bytes(reading), what);
  Integer value = Integer_of_reading(reading);
  if (bits.high > max_integer_bits && Integer_bits(value) > max_integer_bits) Fail(what, "number is too large");
  return value;
}

void Operation_on_operands(const Word& left, const Word& right, const Word& op, Value* target) {
  Operand a, b;
  Resolve(left, op, a);
  Resolve(right, op, b);
  // The result goes into the variable once both operands are read: a
  // text operand may be the variable's own.
  Value scratch;
  Compute(op, a, b, target ? *target : scratch);
  if (!target) Fail(Op_text(op), Word_bytes(left), " is not a variable");
}
