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
  return Is_integer(Info(word)) ? Type_name::int_type : Type_name::str_type;
}

namespace {

// A resolved operand: int operands carry an integer, str and arr a text.
// The text is the variable's own value, not a copy, so that a text that
// only its variable holds can grow in place.
struct Operand {
  Type_name type = Type_name::str_type;
  Integer integer;
  const Text* text = nullptr;
  Text word_text;  // the text of a word that is no variable
};

[[noreturn]] void Too_large(std::string_view op) { Fail(op, "result is too large"); }

// The value of an integer word that is not small: read from its digits
// the first time, and kept.
const Integer& Long_word_integer(uint32_t id, std::string_view op) {
  const Word_info& info = word_dictionary.infos[id];
  const auto kept = word_dictionary.numbers.find(id);
  if (kept != word_dictionary.numbers.end()) return kept->second;
  Integer_reading reading;
  Read_integer(Word_bytes(word_dictionary, info), reading);
  return word_dictionary.numbers.emplace(id, Read_number(reading, op)).first->second;
}

// The value of an integer word: in its entry when it is small.
inline Integer Word_integer(uint32_t id, std::string_view op) {
  const Word_info& info = word_dictionary.infos[id];
  if (Is_small_integer(info)) [[likely]] return Small_integer(Small_value(info));
  return Long_word_integer(id, op);
}

// The value as an integer, if it converts: integers stay, fractions are
// cut toward zero, texts are read by the integer rule.
bool Convert(const Value& value, std::string_view op, Integer& out) {
  if (const auto* integer = std::get_if<Integer>(&value)) {
    out = *integer;
    return true;
  }
  if (const auto* fraction = std::get_if<double>(&value)) {
    if (std::fabs(*fraction) >= 0x1p63) Need_memory(whole_double_bytes, op);
    out = Integer_from_double(*fraction);
    return true;
  }
  const Text& text = std::get<Text>(value);
  if (text.word != no_word) {
    if (!Is_integer(word_dictionary.infos[text.word])) return false;
    out = Word_integer(text.word, op);
    return true;
  }
  Integer_reading reading;
  if (!Read_integer(Text_bytes(text), reading)) return false;
  out = Read_number(reading, op);
  return true;
}

// The operand's type name and value: the variable's value, or the word
// itself; for int operands made an integer, or the run ends.
void Resolve(const Word& word, std::string_view op, Operand& operand) {
  operand.type = Define_type(word);
  const int32_t slot = Variable_slot(word.id);
  if (slot == no_slot) {
    // The word itself: an int operand only when it reads as an integer.
    if (operand.type == Type_name::int_type) operand.integer = Word_integer(word.id, op);
    operand.word_text = Word_text(word);
    operand.text = &operand.word_text;
    return;
  }
  const Value& value = memory.values[static_cast<size_t>(slot)];
  if (operand.type != Type_name::int_type) {
    operand.text = &std::get<Text>(value);
    return;
  }
  if (const auto* text = std::get_if<Text>(&value)) {
    // One step of indirection: a text naming a variable whose value converts.
    const int32_t named = Variable_slot_of_text(*text);
    if (named != no_slot && Convert(memory.values[static_cast<size_t>(named)], op, operand.integer)) return;
    if (!Convert(value, op, operand.integer)) Fail(op, Text_bytes(*text), " is not an integer");
    return;
  }
  Convert(value, op, operand.integer);
}

Value Fraction(const Integer& a, const Integer& b) {
  if (Integer_sign(b) == 0) Fail("/", "division by zero");
  Need_memory(Quotient_bytes(a, b), "/");
  const auto quotient = Exact_quotient(a, b);
  if (!quotient) Too_large("/");
  return *quotient;
}

Value Integer_operation(Word_kind op, std::string_view op_text, const Integer& a, const Integer& b) {
  if (!a.big && !b.big) {
    if (op == Word_kind::divide) return Fraction(a, b);
    int64_t r;
    if (Small_result(op, a.small, b.small, r)) return Small_integer(r);
  }
  // The limit is on the result's own size. A sum or difference is at most
  // one bit larger than its operands, and a product of a and b bits has
  // a + b or a + b - 1 bits: what cannot fit is refused before it is
  // computed, and the rest is checked once it is.
  Integer result;
  switch (op) {
    case Word_kind::plus:
      Need_memory(Sum_bytes(a, b), op_text);
      result = Integer_add(a, b);
      break;
    case Word_kind::minus:
      Need_memory(Sum_bytes(a, b), op_text);
      result = Integer_subtract(a, b);
      break;
    case Word_kind::times:
      if (Integer_bits(a) + Integer_bits(b) > max_integer_bits + 1) Too_large(op_text);
      Need_memory(Product_bytes(a, b), op_text);
      result = Integer_multiply(a, b);
      break;
    default: return Fraction(a, b);
  }
  if (Integer_bits(result) > max_integer_bits) Too_large(op_text);
  return result;
}

// Text on the left, an integer count n on the right.
Value Text_by_count(Word_kind op, std::string_view op_text, const Text& a, const Integer& count) {
  const int64_t n = Integer_clamped(count);
  const auto k = static_cast<int64_t>(a.length);
  switch (op) {
    case Word_kind::plus:
      if (n <= 0) return a;
      if (a.size + static_cast<uint64_t>(n) > max_text_bytes) Too_large(op_text);
      return Text_pad(a, static_cast<uint64_t>(n));
    case Word_kind::minus:
      // Cutting n or more characters leaves nothing.
      if (n < 0) return a;
      if (k > n) return Text_first(a, static_cast<uint64_t>(k - n));
      return Text{};
    case Word_kind::times:
      if (n <= 0) return Text{};
      if (a.size != 0 && static_cast<uint64_t>(n) > max_text_bytes / a.size) Too_large(op_text);
      return Text_repeat(a, static_cast<uint64_t>(n));
    default:
      if (n < 0) return n <= -k ? a : Text_last(a, static_cast<uint64_t>(-n));
      if (k > n) return Text_last(a, static_cast<uint64_t>(k - n));
      Fail("/", "_shyan_ variable is too short");
  }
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

Value Operation(const Word& left, const Word& right, const Word& op) {
  const std::string_view op_text = Word_bytes(op);
  Operand a, b;
  Resolve(left, op_text, a);
  Resolve(right, op_text, b);

  if (a.type == Type_name::int_type && b.type == Type_name::int_type)
    return Integer_operation(Kind_of(op), op_text, a.integer, b.integer);
  if (a.type == Type_name::int_type && b.type == Type_name::str_type)
    return Integer_operation(Kind_of(op), op_text, a.integer, Small_integer(b.text->length));
  if (a.type == Type_name::str_type && b.type == Type_name::int_type)
    return Text_by_count(Kind_of(op), op_text, *a.text, b.integer);
  if (a.type == Type_name::str_type && b.type == Type_name::str_type) {
    switch (Kind_of(op)) {
      case Word_kind::plus:
        if (uint64_t{a.text->size} + b.text->size > max_text_bytes) Too_large(op_text);
        return Text_concatenate(*a.text, *b.text);
      case Word_kind::times:
        if (a.text->size != 0 && b.text->length > max_text_bytes / a.text->size) Too_large(op_text);
        return Text_repeat(*a.text, b.text->length);
      default: break;
    }
  }
  // Every pair with an arr operand, and "-" or "/" on two texts.
  Fail(Kind_of(op) == Word_kind::divide ? "/ Killer Bee" : op_text);
}

void Operator_statement() {
  const Word& op = file_words[word_counter];
  const size_t word_count = file_words.size();
  if (word_counter + 1 >= word_count) Fail(Word_bytes(op), "missing right operand");
  const Word& left = file_words[word_counter == 0 ? word_count - 1 : word_counter - 1];
  const Word& right = file_words[word_counter + 1];
  Value result = Operation(left, right, op);
  const int32_t slot = Variable_slot(left.id);
  if (slot == no_slot) Fail(Word_bytes(op), Word_bytes(left), " is not a variable");
  memory.values[static_cast<size_t>(slot)] = std::move(result);
  word_counter += 2;
}
