// What a variable holds, in 16 bytes: a small integer or a fraction in
// place, a script word by its id, or a handle to a big integer or a text.
#pragma once
#include <cstdint>

#include "arith/integer.h"
#include "arith/text.h"
#include "base/bit_cast.h"
#include "base/word.h"

// The three type names a variable can have.
enum class Type_name : uint8_t { int_type, str_type, arr_type };

// The type name a declaration keyword ("_yan_", "_shyan_" or "_cheh_")
// gives: the keywords stand in the order of the type names.
inline constexpr Type_name Declared_type(Word_kind keyword) {
  static_assert(static_cast<int>(Word_kind::shyan) - static_cast<int>(Word_kind::yan) ==
                    static_cast<int>(Type_name::str_type) - static_cast<int>(Type_name::int_type) &&
                static_cast<int>(Word_kind::cheh) - static_cast<int>(Word_kind::yan) ==
                    static_cast<int>(Type_name::arr_type) - static_cast<int>(Type_name::int_type));
  return static_cast<Type_name>(static_cast<int>(keyword) - static_cast<int>(Word_kind::yan));
}

enum class Reading : uint8_t { unread, no_integer, integer };

// A text a value holds, with its reading as an integer once that was
// needed: the bytes never change, so neither does the reading (a cell
// whose text is changed in place drops it).
struct Text_cell {
  mutable uint32_t refs = 1;
  mutable Reading reading = Reading::unread;
  Text text;
  mutable Integer integer;  // when reading is integer
};

// A number word comes right after small, so that one comparison takes
// both where a number word counts as its number; the kinds that hold a
// handle come last.
enum class Value_kind : uint8_t {
  small,        // an integer of 64 bits
  number_word,  // the text of a script word that reads as a 32-bit integer, for an int variable
  fraction,     // a double
  word,         // the text of a script word
  big,          // a Big_integer
  text,         // a Text_cell
};

// A small integer and a number word hold their number in bits alike; a
// word's id is beside it.
struct Value {
  uint64_t bits = 0;
  Value_kind kind = Value_kind::small;
  uint32_t word = 0;  // a word's or a number word's id

  Value() = default;
  Value(const Value& other) : bits(other.bits), kind(other.kind), word(other.word) { Retain(); }
  Value(Value&& other) noexcept : bits(other.bits), kind(other.kind), word(other.word) {
    other.kind = Value_kind::small;
  }
  Value& operator=(const Value& other) {
    if (this != &other) {
      other.Retain();
      Drop();
      bits = other.bits;
      kind = other.kind;
      word = other.word;
    }
    return *this;
  }
  // Takes other's value: what this held is given back first, and other
  // is left a small integer.
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Drop();
      bits = other.bits;
      kind = other.kind;
      word = other.word;
      other.kind = Value_kind::small;
    }
    return *this;
  }
  ~Value() { Drop(); }

 private:
  void Drop() const {
    if (kind >= Value_kind::big) Release();
  }
  void Retain() const;
  void Release() const;
};

static_assert(sizeof(Value) == 16, "a value is two machine words");

inline int64_t Small_of(const Value& v) { return static_cast<int64_t>(v.bits); }
inline double Fraction_of(const Value& v) { return std::bit_cast<double>(v.bits); }
inline uint32_t Word_of(const Value& v) { return v.word; }
// A number word's value, kept beside its id.
inline int64_t Number_of(const Value& v) { return static_cast<int64_t>(v.bits); }
// Whether v holds the text of a script word.
inline bool Holds_word(const Value& v) { return v.kind == Value_kind::word || v.kind == Value_kind::number_word; }
inline const Big_integer& Big_of(const Value& v) { return *reinterpret_cast<const Big_integer*>(v.bits); }
inline const Text_cell& Cell_of(const Value& v) { return *reinterpret_cast<const Text_cell*>(v.bits); }

inline Value Small_integer_value(int64_t n) {
  Value v;
  v.bits = static_cast<uint64_t>(n);
  return v;
}
inline Value Fraction_value(double d) {
  Value v;
  v.bits = std::bit_cast<uint64_t>(d);
  v.kind = Value_kind::fraction;
  return v;
}
inline Value Word_value(uint32_t word_id) {
  Value v;
  v.word = word_id;
  v.kind = Value_kind::word;
  return v;
}
// The text of a script word that reads as a 32-bit integer, as an int
// variable holds it: the value is kept beside the id, so that an operator
// finds it without reading the word.
inline Value Number_word_value(uint32_t word_id, int32_t number) {
  Value v;
  v.bits = static_cast<uint64_t>(int64_t{number});
  v.word = word_id;
  v.kind = Value_kind::number_word;
  return v;
}
Value Integer_value(Integer integer);
Value Text_value(Text text);

// The value as an Integer: its own small value or a share of its big one
// (v holds an integer).
inline Integer Integer_of(const Value& v) {
  if (v.kind == Value_kind::small) return Small_integer(Small_of(v));
  return Integer{0, Handle<const Big_integer>::Share(&Big_of(v))};
}

// The text cell that v alone holds, to change in place, or null.
inline Text_cell* Own_cell(Value& v) {
  if (v.kind != Value_kind::text || Cell_of(v).refs != 1) return nullptr;
  return &const_cast<Text_cell&>(Cell_of(v));  // v's alone to change
}

// The big integer that v alone holds, to change in place, or null.
inline Big_integer* Own_big(Value& v) {
  if (v.kind != Value_kind::big || Big_of(v).refs != 1) return nullptr;
  return &const_cast<Big_integer&>(Big_of(v));  // v's alone to change
}

// A cell whose text changed drops the reading kept for its old text.
inline void Text_changed(Text_cell& cell) {
  if (cell.reading != Reading::unread) {
    cell.reading = Reading::unread;
    cell.integer = Integer{};
  }
}

// v's cell when v alone holds it, ready to change: the reading kept for
// its old text is dropped. Null otherwise.
inline Text_cell* Sole_cell(Value& v) {
  Text_cell* const cell = Own_cell(v);
  if (cell) Text_changed(*cell);
  return cell;
}

// The text a, to change in place, when it is the text of a cell that v
// alone holds (an operator's left operand that its variable alone holds);
// null otherwise.
inline Text* Own_text(Value& v, const Text& a) {
  if (v.kind != Value_kind::text || &Cell_of(v).text != &a) return nullptr;
  Text_cell* cell = Sole_cell(v);
  return cell ? &cell->text : nullptr;
}

// Makes v the text: in v's own cell when nothing else holds it, so that a
// variable's text changes without a new cell.
void Store_text_in_new_cell(Value& v, Text&& text);
inline void Store_text(Value& v, Text&& text) {
  if (Text_cell* cell = Sole_cell(v)) [[likely]] {
    cell->text = std::move(text);
    return;
  }
  Store_text_in_new_cell(v, std::move(text));
}

// Appends n bytes, of length code points, that fill(where) writes, to the
// text that v alone holds: in its buffer's room, or in room made for them
// (which may throw std::bad_alloc); false, with nothing changed, when v
// does not hold its text alone, holds an empty one (which takes the bytes
// added without copying them), or the text would pass the limit.
template <typename Fill>
[[gnu::always_inline]] inline bool Grow_text(Value& v, uint64_t n, uint64_t length, Fill&& fill) {
  Text_cell* const cell = Own_cell(v);
  if (!cell || cell->text.size == 0 || cell->text.size + n > max_text_bytes) return false;
  char* at = Room_after(cell->text, n);
  if (!at) [[unlikely]] at = Make_room_after(cell->text, n);
  fill(at);
  Grow_into_room(cell->text, n, length);
  Text_changed(*cell);
  return true;
}

// Cuts the last n characters (n >= 0) off the text that v alone holds,
// when more than n are there; false, with nothing changed, otherwise.
inline bool Cut_in_place(Value& v, int64_t n) {
  Text_cell* const cell = Own_cell(v);
  if (!cell || static_cast<int64_t>(cell->text.length) <= n) return false;
  Text_keep_first(cell->text, cell->text.length - static_cast<uint64_t>(n));
  Text_changed(*cell);
  return true;
}

// Cuts the first n characters (n >= 0) off the text that v alone holds,
// when more than n are there; false, with nothing changed, otherwise.
inline bool Cut_front_in_place(Value& v, int64_t n) {
  Text_cell* const cell = Own_cell(v);
  if (!cell || static_cast<int64_t>(cell->text.length) <= n) return false;
  Text_keep_last(cell->text, cell->text.length - static_cast<uint64_t>(n));
  Text_changed(*cell);
  return true;
}

inline void Value::Retain() const {
  if (kind == Value_kind::big) ++Big_of(*this).refs;
  else if (kind == Value_kind::text) ++Cell_of(*this).refs;
}
