// The variable store.
#include "interp/memory.h"

#include "interp/run_state.h"

uint32_t names_epoch = 0;
bool integer_names = false;

void Clear_memory(size_t word_count) {
  memory.types.assign(1, Type_name::str_type);
  memory.values.assign(1, Value());
  memory.slot_of_word.assign_zeros(word_count);
  integer_names = false;
}

// The word must have no slot yet, or its earlier one is orphaned; the appends may reallocate, so
// pointers into memory.values can dangle afterwards.
void Declare_new(uint32_t word_id, Type_name type, Value&& value) {
  memory.types.push_back(type);
  memory.values.push_back(std::move(value));
  // Clear_memory leaves one entry, so the first variable gets slot 2 - 1 = 1.
  memory.slot_of_word[word_id] = static_cast<int32_t>(memory.types.size() - 1);
  ++names_epoch;
  if (Is_integer(word_dictionary.infos[word_id])) integer_names = true;
}
