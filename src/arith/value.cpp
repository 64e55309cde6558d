// Values: the handles they hold, and texts stored in place.
#include "arith/value.h"

// Drop calls this only for kinds from big up, so what is not big is a text cell.
void Value::Release() const {
  if (kind == Value_kind::big) Handle<const Big_integer>::Release(&Big_of(*this));
  else Handle<const Text_cell>::Release(&Cell_of(*this));
}

Value Integer_value(Integer integer) {
  if (!integer.big) return Small_integer_value(integer.small);
  Value v;
  v.bits = reinterpret_cast<uint64_t>(integer.big.Give_up());
  v.kind = Value_kind::big;
  return v;
}

Value Text_value(Text text) {
  // A new cell's refs start at 1, which is v's share.
  auto* cell = new Text_cell;
  cell->text = std::move(text);
  Value v;
  v.bits = reinterpret_cast<uint64_t>(cell);
  v.kind = Value_kind::text;
  return v;
}

// v drops its old value only once the new cell exists, so std::bad_alloc leaves v unchanged.
void Store_text_in_new_cell(Value& v, Text&& text) { v = Text_value(std::move(text)); }
