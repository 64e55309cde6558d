// The variable store: type names and values in declaration order, found
// by word id in O(1).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "arith/value.h"
#include "base/budget.h"

// The variables are at slots 1 on of the two sequences; slot 0 holds
// no variable, so that a word that names none has the slot 0 in
// slot_of_word, whose pages nothing then writes: the words that never
// become variables cost no memory.
struct Memory {
  std::vector<Type_name> types;
  std::vector<Value> values;
  Counted_array<int32_t> slot_of_word;  // by word id
};

constexpr int32_t no_slot = 0;

// The run's variables (one of the run state's parts, interp/run_state.h).
extern Memory memory;

// Counts the names declared so far: what rests on a word naming no
// variable holds while it is unchanged.
extern uint32_t names_epoch;

// Whether a variable has a name that reads as an integer (a variable
// named 5): until one has, a number word names no variable, and counts as
// its number without a look at the variables.
extern bool integer_names;

// The kinds that count as their number held in bits: a small integer, and
// a number word while no name reads as an integer. Kinds up to it do.
inline Value_kind Number_kinds() { return integer_names ? Value_kind::small : Value_kind::number_word; }

// Prepares the store for a dictionary of word_count distinct words.
void Clear_memory(size_t word_count);

// The slot of the variable named by the word (no_slot when there is none).
inline int32_t Variable_slot(uint32_t word_id) { return memory.slot_of_word[word_id]; }

// Creates the variable named by the word.
void Declare_new(uint32_t word_id, Type_name type, Value&& value);

// Creates the variable, or re-types and overwrites it in place.
inline void Declare(uint32_t word_id, Type_name type, Value&& value) {
  const int32_t slot = Variable_slot(word_id);
  if (slot == no_slot) return Declare_new(word_id, type, std::move(value));
  memory.types[static_cast<size_t>(slot)] = type;
  memory.values[static_cast<size_t>(slot)] = std::move(value);
}
